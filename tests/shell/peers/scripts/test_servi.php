<?php
// Served test script: the placeholder below is the only star in it.
$motdepasse = '*';
header('Content-Type: text/plain; charset=UTF-8');
echo 'somme=', array_sum([40, 2]), "\n";
echo 'empreinte=', md5($motdepasse), "\n";
echo 'fins=', substr_count(file_get_contents(__FILE__), "\r\n"), "\n";
echo 'texte=été', "\n";
