<?php
$cle = '***';
echo md5($cle);
