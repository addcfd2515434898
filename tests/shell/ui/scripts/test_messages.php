<?php
// Messages test script: the placeholder below is the only star in it.
$motdepasse = '*';
header('Content-Type: text/plain; charset=UTF-8');
echo 'été';
