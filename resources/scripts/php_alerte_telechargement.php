<?php
// Ondivelkaster - e-mail alert when a scheduled download fails.
//
// The program calls this script from the downloads page (group "Alerte",
// "Appel URL :") each time a download fails for good. It posts date (the
// moment of the failure, Unix seconds of UTC) and fichier (the address of
// the file), plus motdepasse when the program has a password (see below).
// The script mails them to the recipients below and answers "Mail envoyé !"
// or "Erreur lors de l'envoi du mail !"; a post without both fields sends
// nothing. Install it on a web server whose PHP can send mail, then put its
// address in the program.

// The sender of the alert mails (the address alone, e.g. 'radio@example.com').
$ondi_expediteur = 'radio@example.com';
// The recipients, separated by ";" (e.g. 'moi@example.com;technique@example.com').
$ondi_destinataires = 'moi@example.com';

// The password shared with the program: its settings file, section
// [Options], key "Password" (the same password as the station's other
// companion scripts). Put the same text here between the single quotes,
// writing \' for a quote and \\ for a backslash. Left empty, every post is
// accepted; set, a post without that password is refused and sends nothing.
$ondi_motdepasse = '';

function ondi_html($texte)
{
    return htmlspecialchars((string)$texte, ENT_QUOTES | ENT_SUBSTITUTE, 'UTF-8');
}

function ondi_repondre($code, $texte)
{
    http_response_code($code);
    header('Content-Type: text/plain; charset=UTF-8');
    echo $texte;
    exit;
}

// A posted field, trimmed; '' when absent or not a plain text field.
function ondi_champ($nom)
{
    return isset($_POST[$nom]) && is_string($_POST[$nom]) ? trim($_POST[$nom]) : '';
}

// The text as a link to the address when that is an http or https URL, else
// the text alone: a posted value never becomes a link of another kind.
function ondi_lien($adresse, $texte)
{
    $url = filter_var($adresse, FILTER_VALIDATE_URL);
    $schema = $url === false ? '' : strtolower((string)parse_url($url, PHP_URL_SCHEME));
    if ($schema !== 'http' && $schema !== 'https') {
        return ondi_html($texte);
    }
    return '<a href="' . ondi_html($url) . '">' . ondi_html($texte) . '</a>';
}

// "d/m/Y à H:i" of a posted Unix time (UTC seconds), on this server's clock.
function ondi_date($secondes)
{
    return date('d/m/Y', (int)$secondes) . ' à ' . date('H:i', (int)$secondes);
}

// Sends the HTML message to the recipients of the settings. Only the
// settings and the fixed subject go into the headers, never a posted value.
function ondi_envoyer($sujet, $html)
{
    global $ondi_expediteur, $ondi_destinataires;
    $destinataires = array();
    foreach (explode(';', $ondi_destinataires) as $adresse) {
        $adresse = trim($adresse);
        if (filter_var($adresse, FILTER_VALIDATE_EMAIL) !== false) {
            $destinataires[] = $adresse;
        }
    }
    $expediteur = trim($ondi_expediteur);
    if (empty($destinataires) || filter_var($expediteur, FILTER_VALIDATE_EMAIL) === false) {
        return false;
    }
    $entetes = array(
        'MIME-Version: 1.0',
        'Content-Type: text/html; charset=UTF-8',
        'Content-Transfer-Encoding: 8bit',
        'From: Ondivelkaster Bot <' . $expediteur . '>',
    );
    $document = "<!DOCTYPE html>\n<html><head><meta charset=\"UTF-8\"><title>" . ondi_html($sujet)
        . "</title></head>\n<body>\n" . $html . "</body></html>\n";
    return mail(implode(', ', $destinataires), '=?UTF-8?B?' . base64_encode($sujet) . '?=', $document,
        implode("\r\n", $entetes));
}

function ondi_terminer($envoye)
{
    if ($envoye) {
        ondi_repondre(200, 'Mail envoyé !');
    }
    ondi_repondre(500, "Erreur lors de l'envoi du mail !");
}

if ($ondi_motdepasse !== '' && !hash_equals($ondi_motdepasse, ondi_champ('motdepasse'))) {
    ondi_repondre(403, 'Refused');
}

$date = ondi_champ('date');
$fichier = ondi_champ('fichier');
if (!ctype_digit($date) || $fichier === '') {
    ondi_repondre(400, "Erreur lors de l'envoi du mail !");
}

$html = '<p>Le ' . ondi_html(ondi_date($date)) . ", le téléchargement du fichier suivant a échoué :</p>\n"
    . '<p>' . ondi_lien($fichier, $fichier) . "</p>\n";
ondi_terminer(ondi_envoyer('Ondivelkaster - Erreur de téléchargement', $html));
