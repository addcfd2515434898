<?php
// Ondivelkaster - the recent history of the station, for its web site.
//
// The program posts here, at the interval chosen on its history page, the
// file "historique" (historique.zip, holding the single document
// historique.xml) and, when a password is set below, the field motdepasse.
// The script keeps the document next to itself as "playlist.xml" (the folder
// must be writable) and, asked without a post, shows the plays as a page.

// The password shared with the program (its Options, "Password"). Put the same
// text here between the quotes; left empty, every post is accepted.
$ondi_motdepasse = '';

// Largest archive and document accepted, in bytes.
$ondi_taille_max = 4194304;

$file_playlist = 'playlist.xml';
$ondi_dossier = __DIR__;

function ondi_html($texte)
{
    return htmlspecialchars((string)$texte, ENT_QUOTES | ENT_SUBSTITUTE, 'UTF-8');
}

function ondi_refuser($code, $texte)
{
    http_response_code($code);
    header('Content-Type: text/plain; charset=UTF-8');
    echo ondi_html($texte);
    exit;
}

// The document of the posted archive, or false unless the archive holds
// exactly one entry. The entry is read by hand (the program writes a single
// entry, stored or deflated, sizes in its local header), also where PHP has
// ZipArchive: that one takes the last directory of a file and would accept
// two archives laid end to end.
function ondi_document_archive($chemin)
{
    global $ondi_taille_max;
    if (!is_file($chemin) || filesize($chemin) > $ondi_taille_max) {
        return false;
    }
    $octets = file_get_contents($chemin);
    if ($octets === false || strlen($octets) < 30 || substr($octets, 0, 4) !== "PK\x03\x04") {
        return false;
    }
    $entete = unpack('vversion/vdrapeaux/vmethode/vheure/vdate/Vcrc/Vcompresse/Vtaille/vlongueur_nom/vlongueur_extra',
        substr($octets, 4, 26));
    if ($entete === false || ($entete['drapeaux'] & 0x0009) !== 0 || $entete['taille'] > $ondi_taille_max) {
        return false; // encrypted, sizes after the data, or too large
    }
    $debut = 30 + $entete['longueur_nom'] + $entete['longueur_extra'];
    $fin = $debut + $entete['compresse'];
    // The central directory must follow that entry at once and the end
    // record, last in the file, count one entry: anything else is refused.
    $longueur = strlen($octets);
    if ($fin > $longueur || $longueur < $fin + 22 || substr($octets, $longueur - 22, 4) !== "PK\x05\x06") {
        return false;
    }
    $fin_archive = unpack('vdisque/vdisque_repertoire/ventrees_disque/ventrees/Vtaille/Vdebut/vcommentaire',
        substr($octets, $longueur - 18, 18));
    if ($fin_archive === false || $fin_archive['entrees'] !== 1 || $fin_archive['entrees_disque'] !== 1
        || $fin_archive['debut'] !== $fin || $fin_archive['debut'] + $fin_archive['taille'] !== $longueur - 22) {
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

if ($_SERVER['REQUEST_METHOD'] === 'POST') {
    if ($ondi_motdepasse !== '') {
        $recu = isset($_POST['motdepasse']) ? trim((string)$_POST['motdepasse']) : '';
        if (!hash_equals($ondi_motdepasse, $recu)) {
            ondi_refuser(403, 'Refused');
        }
    }
    if (!isset($_FILES['historique']) || $_FILES['historique']['error'] !== UPLOAD_ERR_OK
        || !is_uploaded_file($_FILES['historique']['tmp_name'])) {
        ondi_refuser(400, 'Missing archive');
    }
    $document = ondi_document_archive($_FILES['historique']['tmp_name']);
    if ($document === false) {
        ondi_refuser(400, 'Bad archive');
    }
    // Written beside, then renamed: a reader never sees half a file.
    $cible = $ondi_dossier . '/' . $file_playlist;
    $temporaire = $cible . '.' . bin2hex(random_bytes(8)) . '.tmp';
    if (file_put_contents($temporaire, $document, LOCK_EX) === false || !rename($temporaire, $cible)) {
        @unlink($temporaire);
        ondi_refuser(500, 'Cannot write');
    }
    header('Content-Type: text/plain; charset=UTF-8');
    echo 'OK';
    exit;
}

// The texts of the document are HTML-encoded once inside the XML: decoded
// here, then escaped for the page.
function ondi_texte($element)
{
    return ondi_html(html_entity_decode((string)$element, ENT_QUOTES | ENT_HTML401, 'UTF-8'));
}

header('Content-Type: text/html; charset=UTF-8');
echo "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
    . "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\r\n";
echo "<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"fr\" lang=\"fr\">\r\n<head>\r\n";
echo "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\" />\r\n";
echo "<meta http-equiv=\"refresh\" content=\"90\" />\r\n";
$chemin = $ondi_dossier . '/' . $file_playlist;
$xml = is_file($chemin) ? @simplexml_load_file($chemin, 'SimpleXMLElement', LIBXML_NONET) : false;
$radio = $xml !== false && isset($xml->radio->name) ? ondi_texte($xml->radio->name) : '';
echo '<title>Playlist' . ($radio !== '' ? ' - ' . $radio : '') . "</title>\r\n</head>\r\n";
echo "<body style=\"background-color: #FF8040; color: #000000;\">\r\n<div align=\"center\">\r\n";
echo "<table border=\"1\">\r\n";
if ($xml !== false && isset($xml->playlist->entry)) {
    foreach ($xml->playlist->entry as $entree) {
        $debut = (int)$entree['start'];
        echo '<tr><td>' . ondi_html(date('d/m/Y H:i', $debut)) . '</td><td>'
            . ondi_texte($entree->song->artist->alias) . '</td><td>' . ondi_texte($entree->song->title)
            . "</td></tr>\r\n";
    }
}
echo "</table>\r\n</div>\r\n</body>\r\n</html>\r\n";
