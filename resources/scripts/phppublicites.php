<?php
// Ondivelkaster - the advertisers' pages of the station's web site.
//
// The program posts here the fields key and complete and the file
// "advertisers" (advertisers.zip, holding the single document
// advertisers.xml): the advertisers, their campaigns and their aired and
// planned spots. The script stores them in its database and answers with the
// ids of the advertisers it stored, joined by "|"; "-1" when the key is
// wrong, "-2" when the archive or its document cannot be read, "-3" when the
// database cannot be reached.
// Asked without a post, it shows each advertiser, once logged in with the
// login and password set in the program, his campaigns, their history with
// the listener counts and their coming programme.

// The database (MySQL).
$db_host = 'localhost';
$db_user = 'root';
$db_passwd = '';
$db_name = 'ondivelkaster';
// Another PDO data source instead of the MySQL settings above (for example
// 'sqlite:/path/advertisers.db'); left empty, the MySQL settings are used.
$db_dsn = '';
// The prefix of the script's tables.
$db_prefix = 'ondivelkaster__ad_';

// The digest of the program's key, written here by the program's script
// viewer. Leave it as the program wrote it.
$Ondivelkaster_KEY = '***';

// The station's time zone (for example 'Europe/Paris'), written here by the
// program's script viewer. The program sends its times in UTC; the pages show
// them at the station's hour whatever the web server's own zone. Left empty,
// or naming a zone this PHP does not know, the server's zone is used.
$ondi_fuseau_horaire = '';

// Largest archive and document accepted, in bytes.
$ondi_taille_max = 33554432;

define('ONDI_COOKIE_ID', 'ondivelkaster_ad_id');
define('ONDI_COOKIE_CLE', 'ondivelkaster_ad_key');
define('ONDI_DUREE_COOKIE', 30 * 86400);

function ondi_html($texte)
{
    return htmlspecialchars((string)$texte, ENT_QUOTES | ENT_SUBSTITUTE, 'UTF-8');
}

// The pages' dates at the station's hour. A zone the server does not know
// is left aside rather than warned about: the page still shows.
function ondi_appliquer_fuseau()
{
    global $ondi_fuseau_horaire;
    $fuseau = trim((string)$ondi_fuseau_horaire);
    if ($fuseau !== '' && in_array($fuseau, DateTimeZone::listIdentifiers(DateTimeZone::ALL_WITH_BC), true)) {
        date_default_timezone_set($fuseau);
    }
}

function ondi_repondre($texte)
{
    header('Content-Type: text/plain; charset=UTF-8');
    echo $texte;
    exit;
}

// The table's name with the prefix; the prefix keeps only the characters a
// bare table name may hold.
function ondi_table($nom)
{
    global $db_prefix;
    return '`' . preg_replace('/[^A-Za-z0-9_]/', '', $db_prefix) . $nom . '`';
}

function ondi_connexion()
{
    global $db_host, $db_user, $db_passwd, $db_name, $db_dsn;
    try {
        if ($db_dsn !== '') {
            $pdo = new PDO($db_dsn, $db_user, $db_passwd);
        } else {
            $pdo = new PDO('mysql:host=' . $db_host . ';dbname=' . $db_name . ';charset=utf8mb4', $db_user, $db_passwd);
        }
        $pdo->setAttribute(PDO::ATTR_ERRMODE, PDO::ERRMODE_EXCEPTION);
        $pdo->setAttribute(PDO::ATTR_EMULATE_PREPARES, false);
        $auto = $pdo->getAttribute(PDO::ATTR_DRIVER_NAME) === 'mysql' ? ' AUTO_INCREMENT' : '';
        $pdo->exec('CREATE TABLE IF NOT EXISTS ' . ondi_table('advertisers') . ' (`id` INTEGER NOT NULL PRIMARY KEY, '
            . '`name` TEXT NOT NULL, `login` VARCHAR(255) NOT NULL, `passwd` VARCHAR(255) NOT NULL, '
            . '`key` VARCHAR(64) NOT NULL, `state` INTEGER NOT NULL)');
        $pdo->exec('CREATE TABLE IF NOT EXISTS ' . ondi_table('campaigns') . ' (`id` INTEGER NOT NULL PRIMARY KEY, '
            . '`id_advertiser` INTEGER NOT NULL, `name` TEXT NOT NULL, `start` INTEGER NOT NULL, '
            . '`end` INTEGER NOT NULL, `state` INTEGER NOT NULL)');
        $pdo->exec('CREATE TABLE IF NOT EXISTS ' . ondi_table('playlist') . ' (`id` INTEGER NOT NULL PRIMARY KEY' . $auto
            . ', `date` INTEGER NOT NULL, `id_campaign` INTEGER NOT NULL, `position` INTEGER NOT NULL, '
            . '`listeners` INTEGER NOT NULL)');
        $pdo->exec('CREATE TABLE IF NOT EXISTS ' . ondi_table('logs') . ' (`id` INTEGER NOT NULL PRIMARY KEY' . $auto
            . ', `date` INTEGER NOT NULL, `full_update` INTEGER NOT NULL)');
        return $pdo;
    } catch (Exception $e) {
        return false;
    }
}

// The document of the posted archive, or false unless it holds a readable
// "advertisers.xml".
function ondi_document($chemin)
{
    global $ondi_taille_max;
    if (!class_exists('ZipArchive') || !is_file($chemin) || filesize($chemin) > $ondi_taille_max) {
        return false;
    }
    $zip = new ZipArchive();
    if ($zip->open($chemin) !== true) {
        return false;
    }
    $contenu = false;
    $infos = $zip->statName('advertisers.xml');
    if ($infos !== false && $infos['size'] <= $ondi_taille_max) {
        $contenu = $zip->getFromName('advertisers.xml');
    }
    $zip->close();
    if ($contenu === false) {
        return false;
    }
    $precedent = libxml_use_internal_errors(true);
    $xml = simplexml_load_string($contenu, 'SimpleXMLElement', LIBXML_NONET);
    libxml_clear_errors();
    libxml_use_internal_errors($precedent);
    if ($xml === false || $xml->getName() !== 'Ondivelkaster') {
        return false;
    }
    return $xml;
}

function ondi_entier($valeur)
{
    $texte = trim((string)$valeur);
    return preg_match('/^-?[0-9]+$/', $texte) ? (int)$texte : 0;
}

function ondi_recevoir($pdo)
{
    global $Ondivelkaster_KEY;
    $cle = isset($_POST['key']) ? (string)$_POST['key'] : '';
    if (!hash_equals(strtolower($Ondivelkaster_KEY), md5($cle))) {
        ondi_repondre('-1');
    }
    $fichier = $_FILES['advertisers'];
    if (!is_array($fichier) || !isset($fichier['error']) || $fichier['error'] !== UPLOAD_ERR_OK) {
        ondi_repondre('-2');
    }
    $xml = ondi_document($fichier['tmp_name']);
    if ($xml === false) {
        ondi_repondre('-2');
    }
    $complet = isset($_POST['complete']) && trim((string)$_POST['complete']) !== '0';

    $ids = array();
    try {
        $pdo->beginTransaction();
        $pdo->exec('DELETE FROM ' . ondi_table('playlist') . ' WHERE `listeners`=-2');
        if ($complet) {
            $pdo->exec('DELETE FROM ' . ondi_table('advertisers'));
            $pdo->exec('DELETE FROM ' . ondi_table('campaigns'));
            $pdo->exec('DELETE FROM ' . ondi_table('playlist'));
        }
        $lireAnnonceur = $pdo->prepare('SELECT `login`, `passwd`, `key` FROM ' . ondi_table('advertisers') . ' WHERE `id`=?');
        $effacerAnnonceur = $pdo->prepare('DELETE FROM ' . ondi_table('advertisers') . ' WHERE `id`=?');
        $ecrireAnnonceur = $pdo->prepare('INSERT INTO ' . ondi_table('advertisers')
            . ' (`id`, `name`, `login`, `passwd`, `key`, `state`) VALUES (?, ?, ?, ?, ?, ?)');
        $effacerCampagne = $pdo->prepare('DELETE FROM ' . ondi_table('campaigns') . ' WHERE `id`=?');
        $ecrireCampagne = $pdo->prepare('INSERT INTO ' . ondi_table('campaigns')
            . ' (`id`, `id_advertiser`, `name`, `start`, `end`, `state`) VALUES (?, ?, ?, ?, ?, ?)');
        $effacerEntree = $pdo->prepare('DELETE FROM ' . ondi_table('playlist') . ' WHERE `id_campaign`=? AND `date`=?');
        $ecrireEntree = $pdo->prepare('INSERT INTO ' . ondi_table('playlist')
            . ' (`date`, `id_campaign`, `position`, `listeners`) VALUES (?, ?, ?, ?)');

        foreach ($xml->advertiser as $annonceur) {
            $id = ondi_entier($annonceur['id']);
            $login = (string)$annonceur->login;
            $digest = strtolower(trim((string)$annonceur->passwd));
            $passwd = password_hash($digest, PASSWORD_DEFAULT);
            $cleLogin = '';
            $lireAnnonceur->execute(array($id));
            $ancien = $lireAnnonceur->fetch(PDO::FETCH_ASSOC);
            $lireAnnonceur->closeCursor();
            if ($ancien !== false && $ancien['login'] === $login && password_verify($digest, $ancien['passwd'])) {
                $passwd = $ancien['passwd'];
                $cleLogin = $ancien['key'];
            }
            $effacerAnnonceur->execute(array($id));
            $ecrireAnnonceur->execute(array($id, (string)$annonceur->name, $login, $passwd, $cleLogin,
                abs(ondi_entier($annonceur->state))));
            $ids[] = $id;

            foreach ($annonceur->campaign as $campagne) {
                $idCampagne = ondi_entier($campagne['id']);
                $effacerCampagne->execute(array($idCampagne));
                $ecrireCampagne->execute(array($idCampagne, $id, (string)$campagne->name,
                    ondi_entier($campagne->start), ondi_entier($campagne->end), abs(ondi_entier($campagne->state))));
                if (!isset($campagne->playlist)) {
                    continue;
                }
                foreach ($campagne->playlist->entry as $entree) {
                    $date = ondi_entier($entree->timestamp);
                    $effacerEntree->execute(array($idCampagne, $date));
                    $ecrireEntree->execute(array($date, $idCampagne, ondi_entier($entree->position),
                        ondi_entier($entree->listeners)));
                }
            }
        }
        $pdo->prepare('INSERT INTO ' . ondi_table('logs') . ' (`date`, `full_update`) VALUES (?, ?)')
            ->execute(array(time(), $complet ? 1 : 0));
        $pdo->prepare('DELETE FROM ' . ondi_table('logs') . ' WHERE `date`<?')->execute(array(time() - 365 * 86400));
        $pdo->commit();
    } catch (Exception $e) {
        if ($pdo->inTransaction()) {
            $pdo->rollBack();
        }
        ondi_repondre('-3');
    }
    ondi_repondre(implode('|', $ids));
}

// --- The advertisers' pages ------------------------------------------------------

function ondi_cle_login()
{
    $alphabet = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789';
    $cle = '';
    for ($i = 0; $i < 30; $i++) {
        $cle .= $alphabet[random_int(0, strlen($alphabet) - 1)];
    }
    return $cle;
}

function ondi_cookie($nom, $valeur, $expiration)
{
    setcookie($nom, $valeur, array(
        'expires' => $expiration,
        'path' => '/',
        'secure' => !empty($_SERVER['HTTPS']) && $_SERVER['HTTPS'] !== 'off',
        'httponly' => true,
        'samesite' => 'Lax',
    ));
}

function ondi_date($moment)
{
    $jours = array('Dimanche', 'Lundi', 'Mardi', 'Mercredi', 'Jeudi', 'Vendredi', 'Samedi');
    $texte = $jours[(int)date('w', $moment)] . ' ' . date('d/m', $moment);
    if (date('Y', $moment) !== date('Y')) {
        $texte .= '/' . date('Y', $moment);
    }
    return $texte . ' ' . date('H:i', $moment);
}

function ondi_page($titre, $corps)
{
    header('Content-Type: text/html; charset=UTF-8');
    echo "<!DOCTYPE html>\n<html lang=\"fr\"><head><meta charset=\"UTF-8\"><title>" . ondi_html($titre)
        . "</title></head><body>\n" . $corps . "\n</body></html>\n";
    exit;
}

function ondi_formulaire_login($message)
{
    $corps = '';
    if ($message !== '') {
        $corps .= '<p>' . ondi_html($message) . "</p>\n";
    }
    $corps .= '<form method="post" action="' . ondi_html(strtok($_SERVER['REQUEST_URI'], '?')) . '">'
        . '<label>Login <input type="text" name="auth_login"></label> '
        . '<label>Mot de passe <input type="password" name="auth_passwd"></label> '
        . '<input type="submit" value="OK"></form>';
    ondi_page('Connexion', $corps);
}

// The advertiser of the session's cookies, or false.
function ondi_annonceur_connecte($pdo)
{
    if (empty($_COOKIE[ONDI_COOKIE_ID]) || empty($_COOKIE[ONDI_COOKIE_CLE])) {
        return false;
    }
    $cle = (string)$_COOKIE[ONDI_COOKIE_CLE];
    $lire = $pdo->prepare('SELECT `id`, `name`, `key`, `state` FROM ' . ondi_table('advertisers') . ' WHERE `id`=?');
    $lire->execute(array(ondi_entier($_COOKIE[ONDI_COOKIE_ID])));
    $annonceur = $lire->fetch(PDO::FETCH_ASSOC);
    if ($annonceur === false || strlen($annonceur['key']) !== 30 || !hash_equals($annonceur['key'], $cle)) {
        return false;
    }
    return $annonceur;
}

function ondi_connecter($pdo)
{
    $login = trim((string)$_POST['auth_login']);
    $passe = isset($_POST['auth_passwd']) ? (string)$_POST['auth_passwd'] : '';
    $lire = $pdo->prepare('SELECT `id`, `passwd` FROM ' . ondi_table('advertisers') . ' WHERE `login`=?');
    $lire->execute(array($login));
    $trouves = $lire->fetchAll(PDO::FETCH_ASSOC);
    // A login two advertisers share opens neither account.
    if ($login === '' || count($trouves) !== 1 || !password_verify(md5($passe), $trouves[0]['passwd'])) {
        ondi_formulaire_login('Login ou mot de passe incorrect.');
    }
    $cle = ondi_cle_login();
    $pdo->prepare('UPDATE ' . ondi_table('advertisers') . ' SET `key`=? WHERE `id`=?')
        ->execute(array($cle, $trouves[0]['id']));
    $expiration = time() + ONDI_DUREE_COOKIE;
    ondi_cookie(ONDI_COOKIE_ID, (string)$trouves[0]['id'], $expiration);
    ondi_cookie(ONDI_COOKIE_CLE, $cle, $expiration);
    header('Location: ' . strtok($_SERVER['REQUEST_URI'], '?'), true, 303);
    exit;
}

function ondi_afficher($pdo, $annonceur)
{
    if ((int)$annonceur['state'] === 0) {
        ondi_page('Accès inactif.', '<p>Accès inactif.</p>');
    }
    $page = isset($_GET['page']) ? (string)$_GET['page'] : '';
    $menu = '<p><a href="?">Campagnes</a> | <a href="?page=history">Historique</a> | '
        . '<a href="?page=programming">Programmation</a> | <a href="?logout">Déconnexion</a></p>';
    $corps = '<h1>' . ondi_html($annonceur['name']) . "</h1>\n" . $menu . "\n<table>\n";
    if ($page === 'history') {
        $lire = $pdo->prepare('SELECT p.`date`, c.`name`, p.`position`, p.`listeners` FROM ' . ondi_table('playlist')
            . ' p JOIN ' . ondi_table('campaigns') . ' c ON c.`id`=p.`id_campaign` '
            . 'WHERE c.`id_advertiser`=? AND p.`listeners`>-2 ORDER BY p.`date` DESC, p.`position` ASC');
        $lire->execute(array($annonceur['id']));
        $corps .= "<tr><th>Date</th><th>Campagne</th><th>Position</th><th>Auditeurs</th></tr>\n";
        foreach ($lire->fetchAll(PDO::FETCH_NUM) as $ligne) {
            $corps .= '<tr><td>' . ondi_html(ondi_date((int)$ligne[0])) . '</td><td>' . ondi_html($ligne[1])
                . '</td><td>' . ondi_html($ligne[2]) . '</td><td>'
                . ((int)$ligne[3] < 0 ? 'N/C' : ondi_html($ligne[3])) . "</td></tr>\n";
        }
    } elseif ($page === 'programming') {
        // A planned spot whose time has passed never aired: it is no coming broadcast.
        $lire = $pdo->prepare('SELECT p.`date`, c.`name`, p.`position` FROM ' . ondi_table('playlist')
            . ' p JOIN ' . ondi_table('campaigns') . ' c ON c.`id`=p.`id_campaign` '
            . 'WHERE c.`id_advertiser`=? AND p.`listeners`=-2 AND p.`date`>=? ORDER BY p.`date` ASC, p.`position` ASC');
        $lire->execute(array($annonceur['id'], time()));
        $corps .= "<tr><th>Date</th><th>Campagne</th><th>Position</th></tr>\n";
        foreach ($lire->fetchAll(PDO::FETCH_NUM) as $ligne) {
            $corps .= '<tr><td>' . ondi_html(ondi_date((int)$ligne[0])) . '</td><td>' . ondi_html($ligne[1])
                . '</td><td>' . ondi_html($ligne[2]) . "</td></tr>\n";
        }
    } else {
        $lire = $pdo->prepare('SELECT `name`, `state`, `start`, `end` FROM ' . ondi_table('campaigns')
            . ' WHERE `id_advertiser`=? ORDER BY `start` ASC, `id` ASC');
        $lire->execute(array($annonceur['id']));
        $corps .= "<tr><th>Campagne</th><th>État</th><th>Début</th><th>Fin</th></tr>\n";
        foreach ($lire->fetchAll(PDO::FETCH_NUM) as $ligne) {
            $corps .= '<tr><td>' . ondi_html($ligne[0]) . '</td><td>' . ((int)$ligne[1] !== 0 ? 'OK' : 'Suspendue')
                . '</td><td>' . ondi_html(ondi_date((int)$ligne[2])) . '</td><td>'
                . ondi_html(ondi_date((int)$ligne[3])) . "</td></tr>\n";
        }
    }
    ondi_page($annonceur['name'], $corps . '</table>');
}

ondi_appliquer_fuseau();
$pdo = ondi_connexion();
if (isset($_FILES['advertisers'])) {
    if ($pdo === false) {
        ondi_repondre('-3');
    }
    ondi_recevoir($pdo);
}
if ($pdo === false) {
    ondi_page('Erreur', '<p>' . ondi_html('Base de données inaccessible.') . '</p>');
}
try {
    if (isset($_GET['logout'])) {
        $annonceur = ondi_annonceur_connecte($pdo);
        if ($annonceur !== false) {
            $pdo->prepare('UPDATE ' . ondi_table('advertisers') . ' SET `key`=\'\' WHERE `id`=?')
                ->execute(array($annonceur['id']));
        }
        ondi_cookie(ONDI_COOKIE_ID, '', 1);
        ondi_cookie(ONDI_COOKIE_CLE, '', 1);
        ondi_formulaire_login('');
    }
    if (isset($_POST['auth_login'])) {
        ondi_connecter($pdo);
    }
    $annonceur = ondi_annonceur_connecte($pdo);
    if ($annonceur === false) {
        ondi_formulaire_login('');
    }
    ondi_afficher($pdo, $annonceur);
} catch (Exception $e) {
    ondi_page('Erreur', '<p>' . ondi_html('Base de données inaccessible.') . '</p>');
}
