<?php
// Ondivelkaster - the title now on air, for the station's web site.
//
// The program posts here each change of the title for the air: the fields
// code, titre, emission_titre, emission_debut, emission_duree (and motdepasse
// when a password is set below), and the file "data" (onair.zip, holding the
// single document onair.xml). The script keeps, next to itself:
//   onair.xml     the document of the archive
//   title.txt     the title for the air
//   emission.txt  the next broadcast: start (UTC Unix seconds, -1 for none),
//                 duration in minutes, name; one per line
//
// Asked without a post it prints the title and the next broadcast, for a page
// that includes it: ?mode=titre, ?mode=emission, or no mode for both.

// The password shared with the program (its Options, "Password"). Put the same
// text here between the quotes; left empty, every post is accepted.
$ondi_motdepasse = '';

// Largest archive and document accepted, in bytes.
$ondi_taille_max = 1048576;

$ondi_dossier = __DIR__;

function ondi_html($texte)
{
    return htmlspecialchars((string)$texte, ENT_QUOTES | ENT_SUBSTITUTE, 'UTF-8');
}

function ondi_ecrire($nom, $contenu)
{
    global $ondi_dossier;
    return file_put_contents($ondi_dossier . '/' . $nom, $contenu, LOCK_EX) !== false;
}

function ondi_lire($nom)
{
    global $ondi_dossier;
    $chemin = $ondi_dossier . '/' . $nom;
    if (!is_file($chemin)) {
        return '';
    }
    $contenu = file_get_contents($chemin);
    return $contenu === false ? '' : $contenu;
}

function ondi_refuser($code, $texte)
{
    http_response_code($code);
    header('Content-Type: text/plain; charset=UTF-8');
    echo ondi_html($texte);
    exit;
}

// The document "onair.xml" of the posted archive, or false. ZipArchive when
// PHP has it, else the first local entry read by hand (the program writes a
// single entry, stored or deflated, sizes in its local header).
function ondi_document_archive($chemin)
{
    global $ondi_taille_max;
    if (!is_file($chemin) || filesize($chemin) > $ondi_taille_max) {
        return false;
    }
    if (class_exists('ZipArchive')) {
        $zip = new ZipArchive();
        if ($zip->open($chemin) !== true) {
            return false;
        }
        $infos = $zip->statName('onair.xml');
        $contenu = false;
        if ($infos !== false && $infos['size'] <= $ondi_taille_max) {
            $contenu = $zip->getFromName('onair.xml');
        }
        $zip->close();
        return $contenu;
    }
    $octets = file_get_contents($chemin);
    if ($octets === false || strlen($octets) < 30 || substr($octets, 0, 4) !== "PK\x03\x04") {
        return false;
    }
    $entete = unpack('vversion/vdrapeaux/vmethode/vheure/vdate/Vcrc/Vcompresse/Vtaille/vlongueur_nom/vlongueur_extra',
        substr($octets, 4, 26));
    if ($entete === false || ($entete['drapeaux'] & 0x0009) !== 0) {
        return false; // encrypted, or sizes after the data
    }
    $nom = substr($octets, 30, $entete['longueur_nom']);
    if ($nom !== 'onair.xml' || $entete['taille'] > $ondi_taille_max) {
        return false;
    }
    $debut = 30 + $entete['longueur_nom'] + $entete['longueur_extra'];
    if ($debut + $entete['compresse'] > strlen($octets)) {
        return false;
    }
    $donnees = substr($octets, $debut, $entete['compresse']);
    if ($entete['methode'] === 0) {
        $contenu = $donnees;
    } elseif ($entete['methode'] === 8 && function_exists('gzinflate')) {
        $contenu = @gzinflate($donnees, $ondi_taille_max);
    } else {
        return false;
    }
    if ($contenu === false || strlen($contenu) !== $entete['taille']) {
        return false;
    }
    if ((crc32($contenu) & 0xFFFFFFFF) !== $entete['crc']) {
        return false;
    }
    return $contenu;
}

function ondi_ligne($texte)
{
    // One line of emission.txt or title.txt: no line breaks inside.
    return str_replace(array("\r", "\n"), ' ', trim((string)$texte));
}

if ($_SERVER['REQUEST_METHOD'] === 'POST') {
    if ($ondi_motdepasse !== '') {
        $recu = isset($_POST['motdepasse']) ? trim((string)$_POST['motdepasse']) : '';
        if (!hash_equals($ondi_motdepasse, $recu)) {
            ondi_refuser(403, 'Refused');
        }
    }
    if (!isset($_POST['titre'])) {
        ondi_refuser(400, 'Missing title');
    }
    $titre = ondi_ligne($_POST['titre']);
    $emission_titre = isset($_POST['emission_titre']) ? ondi_ligne($_POST['emission_titre']) : '';
    $emission_debut = isset($_POST['emission_debut']) ? (int)$_POST['emission_debut'] : -1;
    $emission_duree = isset($_POST['emission_duree']) ? (int)$_POST['emission_duree'] : 0;

    $ok = ondi_ecrire('title.txt', $titre);
    $ok = ondi_ecrire('emission.txt', $emission_debut . "\n" . $emission_duree . "\n" . $emission_titre) && $ok;
    if (isset($_FILES['data']) && $_FILES['data']['error'] === UPLOAD_ERR_OK
        && is_uploaded_file($_FILES['data']['tmp_name'])) {
        $document = ondi_document_archive($_FILES['data']['tmp_name']);
        if ($document !== false) {
            $ok = ondi_ecrire('onair.xml', $document) && $ok;
        }
    }
    if (!$ok) {
        ondi_refuser(500, 'Cannot write');
    }
    header('Content-Type: text/plain; charset=UTF-8');
    echo 'OK';
    exit;
}

$mode = isset($_GET['mode']) ? (string)$_GET['mode'] : '';
header('Content-Type: text/html; charset=UTF-8');
$sortie = array();
if ($mode === '' || $mode === 'titre') {
    $sortie[] = ondi_html(ondi_lire('title.txt'));
}
if ($mode === '' || $mode === 'emission') {
    $lignes = explode("\n", ondi_lire('emission.txt'), 3);
    $debut = isset($lignes[0]) ? (int)$lignes[0] : -1;
    $duree = isset($lignes[1]) ? (int)$lignes[1] : 0;
    $nom = isset($lignes[2]) ? $lignes[2] : '';
    $texte = '';
    if ($nom !== '') {
        $texte = ondi_html($nom);
        if ($debut > 0) {
            $texte .= ' (' . ondi_html(date('d/m/Y H:i', $debut));
            if ($duree > 0) {
                $texte .= ', ' . ondi_html($duree) . ' min';
            }
            $texte .= ')';
        }
    }
    $sortie[] = $texte;
}
echo implode('<br />', $sortie);
