<?php
// Ondivelkaster - the custom message of the moment, for the station's web site.
//
// The program posts here the message of the moment whenever it changes: the
// fields message and motdepasse. The script keeps the message, carriage
// returns removed, in message.txt next to itself. Asked without a post, or
// included by another page, it prints the message, HTML-escaped.
//
// The password shared with the program is its Options, "Password" (the
// settings file's [Options] section). The program's "PHP..." button writes it
// between the quotes below when it shows this script; to set it by hand, put
// the same text there, with each backslash and each quote preceded by a
// backslash. Left empty, every post is accepted: set one before the script
// goes on a public site.
$ondi_motdepasse = '*';

// Longest message kept, in bytes (the program sends at most 255 characters).
$ondi_taille_max = 4096;

$ondi_fichier = __DIR__ . '/message.txt';

function ondi_message_html($texte)
{
    return htmlspecialchars((string)$texte, ENT_QUOTES | ENT_SUBSTITUTE, 'UTF-8');
}

function ondi_message_lire()
{
    global $ondi_fichier;
    if (!is_file($ondi_fichier)) {
        return '';
    }
    $contenu = file_get_contents($ondi_fichier);
    return $contenu === false ? '' : $contenu;
}

// Included by a page: print only, whatever that page was asked with.
$ondi_inclus = realpath($_SERVER['SCRIPT_FILENAME'] ?? '') !== realpath(__FILE__);

if (!$ondi_inclus && ($_SERVER['REQUEST_METHOD'] ?? '') === 'POST') {
    header('Content-Type: text/plain; charset=UTF-8');
    if ($ondi_motdepasse !== '') {
        $recu = isset($_POST['motdepasse']) ? trim((string)$_POST['motdepasse']) : '';
        if (!hash_equals($ondi_motdepasse, $recu)) {
            http_response_code(403);
            echo 'Refused';
            exit;
        }
    }
    if (!isset($_POST['message']) || strlen((string)$_POST['message']) > $ondi_taille_max) {
        http_response_code(400);
        echo 'Missing message';
        exit;
    }
    $message = str_replace("\r", '', (string)$_POST['message']);
    if (file_put_contents($ondi_fichier, $message, LOCK_EX) === false) {
        http_response_code(500);
        echo 'Not stored';
        exit;
    }
    echo 'OK';
    exit;
}

if (!$ondi_inclus) {
    header('Content-Type: text/html; charset=UTF-8');
}
echo ondi_message_html(ondi_message_lire());
