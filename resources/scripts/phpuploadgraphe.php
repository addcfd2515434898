<?php
// Ondivelkaster - the station's audience graphs, sent by the program every
// few hours (the "Courbes" page of the audience tab, "Stockage" group).
//
// The program posts each day's graph as the file field "archive" (and the
// field motdepasse when a password is set below); the script keeps it under
// its own base name in the folder "audience/" next to this script and
// answers "ok". Only pictures and CSV files are kept (gif, png, jpg, jpeg,
// bmp, wmf, csv): any other name, a missing or wrong password, or a failed
// write gets an error text, never "ok".
//
// Opened in a browser (no file posted), it shows every picture of that
// folder, newest first, refreshed every 90 seconds.

// The password shared with the program (its Options, "Password"). Put the same
// text here between the quotes; left empty, every upload is accepted.
$ondi_motdepasse = '';

$ondi_dossier = __DIR__ . '/audience';

$ondi_extensions_envoi = array('gif', 'png', 'jpg', 'jpeg', 'bmp', 'wmf', 'csv');
$ondi_extensions_images = array('jpg', 'jpeg', 'wmf', 'gif', 'png', 'bmp');

function ondi_html($texte)
{
    return htmlspecialchars((string)$texte, ENT_QUOTES | ENT_SUBSTITUTE, 'ISO-8859-1');
}

function ondi_refuser($code, $texte)
{
    http_response_code($code);
    header('Content-Type: text/plain; charset=ISO-8859-1');
    echo $texte;
    exit;
}

// The extension of a name, in lower case ('' when it has none).
function ondi_extension($nom)
{
    $point = strrpos($nom, '.');
    return $point === false ? '' : strtolower(substr($nom, $point + 1));
}

if (isset($_FILES['archive'])) {
    if ($ondi_motdepasse !== '') {
        $recu = isset($_POST['motdepasse']) && is_string($_POST['motdepasse']) ? trim($_POST['motdepasse']) : '';
        if (!hash_equals($ondi_motdepasse, $recu)) {
            ondi_refuser(403, 'error: wrong password');
        }
    }
    $fichier = $_FILES['archive'];
    if (!is_array($fichier) || !isset($fichier['error']) || is_array($fichier['error'])
        || $fichier['error'] !== UPLOAD_ERR_OK || !is_uploaded_file($fichier['tmp_name'])) {
        ondi_refuser(400, 'error: no file');
    }
    // The base name alone (a posted path never leaves the folder), a
    // picture or CSV extension, no hidden file and no control character.
    $nom = basename(str_replace('\\', '/', (string)$fichier['name']));
    if ($nom === '' || $nom[0] === '.' || preg_match('/[\x00-\x1f\x7f]/', $nom)
        || !in_array(ondi_extension($nom), $ondi_extensions_envoi, true)) {
        ondi_refuser(400, 'error: file type not accepted');
    }
    if (!is_dir($ondi_dossier) && !@mkdir($ondi_dossier, 0755, true)) {
        ondi_refuser(500, 'error: cannot create the folder');
    }
    $cible = $ondi_dossier . '/' . $nom;
    if (!@move_uploaded_file($fichier['tmp_name'], $cible)) {
        ondi_refuser(500, 'error: cannot write the file');
    }
    header('Content-Type: text/plain; charset=ISO-8859-1');
    echo 'ok';
    exit;
}

// The listing page.
$images = array();
if (is_dir($ondi_dossier)) {
    foreach (scandir($ondi_dossier) as $nom) {
        $chemin = $ondi_dossier . '/' . $nom;
        if ($nom[0] !== '.' && is_file($chemin) && in_array(ondi_extension($nom), $ondi_extensions_images, true)) {
            $images[$nom] = filemtime($chemin);
        }
    }
}
arsort($images);
$maintenant = time();

header('Content-Type: text/html; charset=ISO-8859-1');
echo '<?xml version="1.0" encoding="ISO-8859-1"?>' . "\n";
?>
<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.0 Strict//EN" "http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd">
<html xmlns="http://www.w3.org/1999/xhtml" xml:lang="fr" lang="fr">
<head>
<meta http-equiv="Content-Type" content="text/html; charset=ISO-8859-1" />
<meta http-equiv="refresh" content="90" />
<title>Audience</title>
</head>
<body>
<?php
foreach ($images as $nom => $date) {
    // A recent picture gets the time in its address, so that no cache
    // shows yesterday's copy of a graph that is still growing.
    $adresse = 'audience/' . rawurlencode($nom);
    if ($maintenant - $date < 86400) {
        $adresse .= '?date=' . $maintenant;
    }
    echo '<p><img src="' . ondi_html($adresse) . '" alt="' . ondi_html($nom) . '" /></p>' . "\n";
}
?>
</body>
</html>
