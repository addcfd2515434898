<?php
// Ondivelkaster - listener counts of the station's streaming servers, asked
// for by the station's web site on behalf of the program.
//
// The program's audience page, when it polls "through the web site", posts
// here for each server n, counted from 0: adresse<n> (the host), port<n>,
// type<n> (1 Shoutcast, 2 Icecast, 3 Steamcast, 4 audience service,
// 5 Shoutcast 2), passe<n>, montage<n> and login<n>; plus motdepasse when a
// password is set below. The script asks each server for its status page and
// answers, in the order of the post, one item per server followed by a NUL
// byte, then one more NUL byte (a post without servers gets that NUL alone):
//   0   the mount is not on the server, or the stream is off the air
//   1   the server answered with something that is not its status
//   2   no answer: unreachable, an HTTP error (wrong password...), an address
//       or a type the script does not accept, or an audience service not set
//       up below
//   3|capacity|listeners|kbit/s|average listening time in seconds
//       on the air (capacity 0 when the server gives no number, -1 and
//       average -1 when the audience service does not tell)
//
// Only the status pages of the server types above are asked for, over http,
// on the posted host and port: the script never fetches an address of its
// caller's choosing.

// The password shared with the program (its Options, "Password"). Put the same
// text here between the quotes; left empty, every post is accepted.
$ondi_motdepasse = '';

// The audience service's host, with ":port" when it is not 80, e.g.
// 'audience.example.com'. Left empty, servers of that type answer 2.
$ondi_hote_audience = '';

// true: also write, to "audience.txt" next to this script, the number of
// distinct listener addresses over the servers that list their listeners
// (Shoutcast, Shoutcast 2, Icecast).
$ondi_fichier_audience = false;

$ondi_dossier = __DIR__;

// How long one status request may take, in seconds.
$ondi_delai_connexion = 7;
$ondi_delai_total = 15;
$ondi_redirections_max = 2;

$ondi_agent = 'Mozilla/4.0 (compatible; MSIE 5.01; Windows NT 5.0)';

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

// A posted text field, trimmed; '' when absent or not a plain field.
function ondi_champ($nom)
{
    if (!isset($_POST[$nom]) || !is_string($_POST[$nom])) {
        return '';
    }
    return trim($_POST[$nom]);
}

// The host as it goes between "http://" and ":port", or false: a name made
// of letters, digits, dots, hyphens and underscores, or an IP address (IPv6
// put between brackets). Nothing else passes, so that a posted "host" can
// neither carry a path, a query, credentials nor another port, and the
// script asks for no other address than a status page of that host.
function ondi_hote($hote)
{
    if (strlen($hote) > 2 && $hote[0] === '[' && substr($hote, -1) === ']') {
        $hote = substr($hote, 1, -1);
    }
    if (filter_var($hote, FILTER_VALIDATE_IP, FILTER_FLAG_IPV6) !== false) {
        return '[' . $hote . ']';
    }
    if (strlen($hote) <= 253 && preg_match('/^[A-Za-z0-9_](?:[A-Za-z0-9._-]*[A-Za-z0-9_])?$/D', $hote)
        && strpos($hote, '..') === false) {
        return $hote;
    }
    return false;
}

// The port as a number from 1 to 65535, or false. The program always posts
// one; an empty field means the usual 80.
function ondi_port($texte)
{
    if ($texte === '') {
        return 80;
    }
    if (!preg_match('/^[0-9]{1,5}$/D', $texte)) {
        return false;
    }
    $port = (int)$texte;
    return ($port >= 1 && $port <= 65535) ? $port : false;
}

// GET of one status page. The reply body, or false when nothing usable came
// back: no connection, time-out, too many redirections, or an HTTP error
// status (the program's own client treats these alike). The reason is not
// kept: the address may hold a password.
function ondi_demander($url, $authentifier, $login, $passe, $icy = false)
{
    global $ondi_delai_connexion, $ondi_delai_total, $ondi_redirections_max, $ondi_agent;
    $curl = curl_init();
    if ($curl === false) {
        return false;
    }
    $protocoles = CURLPROTO_HTTP | CURLPROTO_HTTPS;
    $options = array(
        CURLOPT_URL => $url,
        CURLOPT_RETURNTRANSFER => true,
        CURLOPT_HEADER => false,
        CURLOPT_FOLLOWLOCATION => true,
        CURLOPT_MAXREDIRS => $ondi_redirections_max,
        CURLOPT_CONNECTTIMEOUT => $ondi_delai_connexion,
        CURLOPT_TIMEOUT => $ondi_delai_total,
        CURLOPT_USERAGENT => $ondi_agent,
        CURLOPT_PROTOCOLS => $protocoles,
        CURLOPT_REDIR_PROTOCOLS => $protocoles,
    );
    if ($icy && defined('CURLOPT_HTTP09_ALLOWED')) {
        // Shoutcast may answer with the status line "ICY 200 OK", which curl
        // otherwise refuses; the line and its headers then come in the body.
        $options[CURLOPT_HTTP09_ALLOWED] = true;
    }
    if ($authentifier) {
        // Separate fields, so that a login holding ":" stays whole. curl
        // sends them to the first host only, not to one it is redirected to.
        $options[CURLOPT_HTTPAUTH] = CURLAUTH_BASIC;
        $options[CURLOPT_USERNAME] = $login;
        $options[CURLOPT_PASSWORD] = $passe;
    }
    if (!curl_setopt_array($curl, $options)) {
        curl_close($curl);
        return false;
    }
    $corps = curl_exec($curl);
    $statut = (int)curl_getinfo($curl, CURLINFO_RESPONSE_CODE);
    curl_close($curl);
    if (!is_string($corps) || $statut >= 400) {
        return false;
    }
    return $corps;
}

// The reply read as XML (its first element is the root), or null.
function ondi_xml($corps)
{
    // Status pages hold titles in whatever encoding the station uses, often
    // undeclared Latin-1, which the XML reader would refuse as a whole. Only
    // numbers and mounts are read here, so such bytes (and control bytes XML
    // forbids) become "?", as the program's own reader does.
    $texte = preg_replace('/[\x00-\x08\x0B\x0C\x0E-\x1F\x7F-\xFF]/', '?', $corps);
    if (strncmp(ltrim($texte), 'ICY ', 4) === 0) {
        $fin = strpos($texte, "\r\n\r\n");
        $texte = $fin === false ? '' : substr($texte, $fin + 4);
    }
    $texte = trim($texte);
    if ($texte === '') {
        return null;
    }
    $ancien = libxml_use_internal_errors(true);
    $xml = simplexml_load_string($texte, 'SimpleXMLElement', LIBXML_NONET);
    libxml_clear_errors();
    libxml_use_internal_errors($ancien);
    return $xml === false ? null : $xml;
}

// A number read from an element's text: 0 when missing, not a number or
// below 0; rounded to an integer.
function ondi_nombre($element)
{
    if ($element === null) {
        return 0;
    }
    $texte = trim((string)$element);
    if (!is_numeric($texte)) {
        return 0;
    }
    $valeur = (float)$texte;
    if (!is_finite($valeur) || $valeur <= 0) {
        return 0;
    }
    return (int)round(min($valeur, 2147483647.0), 0, PHP_ROUND_HALF_EVEN);
}

// The first child of that name, compared exactly or without regard to case.
function ondi_enfant($parent, $nom, $casse = true)
{
    if ($parent === null) {
        return null;
    }
    foreach ($parent->children() as $enfant) {
        $nomEnfant = $enfant->getName();
        if ($casse ? $nomEnfant === $nom : strcasecmp($nomEnfant, $nom) === 0) {
            return $enfant;
        }
    }
    return null;
}

// Every child of that name, without regard to case.
function ondi_enfants($parent, $nom)
{
    $liste = array();
    if ($parent !== null) {
        foreach ($parent->children() as $enfant) {
            if (strcasecmp($enfant->getName(), $nom) === 0) {
                $liste[] = $enfant;
            }
        }
    }
    return $liste;
}

// Among the children "source" of that element, the one whose attribute
// "mount" is the mount (names and value without regard to case), or null.
function ondi_source($parent, $montage)
{
    foreach (ondi_enfants($parent, 'source') as $source) {
        foreach ($source->attributes() as $nom => $valeur) {
            if (strcasecmp($nom, 'mount') === 0 && strcasecmp((string)$valeur, $montage) === 0) {
                return $source;
            }
        }
    }
    return null;
}

function ondi_moyenne($total, $nombre)
{
    // Halves to the even neighbour, as the program rounds its own means.
    return $nombre > 0 ? (int)round($total / $nombre, 0, PHP_ROUND_HALF_EVEN) : 0;
}

function ondi_article($capacite, $auditeurs, $debit, $moyenne)
{
    return '3|' . $capacite . '|' . $auditeurs . '|' . $debit . '|' . $moyenne;
}

function ondi_noter_adresse(&$adresses, $element)
{
    if ($element !== null) {
        $adresse = trim((string)$element);
        if ($adresse !== '') {
            $adresses[$adresse] = true;
        }
    }
}

// Shoutcast and Shoutcast 2: the listeners are the LISTENER elements of
// LISTENERS, their mean CONNECTTIME the average listening time.
function ondi_shoutcast($xml, &$adresses)
{
    $statut = ondi_enfant($xml, 'STREAMSTATUS');
    $statut = $statut === null ? '' : trim((string)$statut);
    if ($statut === '0') {
        return '0';
    }
    if ($statut !== '1') {
        return '1';
    }
    $auditeurs = 0;
    $secondes = 0;
    foreach (ondi_enfants_exacts(ondi_enfant($xml, 'LISTENERS'), 'LISTENER') as $auditeur) {
        $auditeurs++;
        $secondes += ondi_nombre(ondi_enfant($auditeur, 'CONNECTTIME'));
        ondi_noter_adresse($adresses, ondi_enfant($auditeur, 'HOSTNAME'));
    }
    return ondi_article(ondi_nombre(ondi_enfant($xml, 'MAXLISTENERS')), $auditeurs,
        ondi_nombre(ondi_enfant($xml, 'BITRATE')), ondi_moyenne($secondes, $auditeurs));
}

function ondi_enfants_exacts($parent, $nom)
{
    $liste = array();
    if ($parent !== null) {
        foreach ($parent->children() as $enfant) {
            if ($enfant->getName() === $nom) {
                $liste[] = $enfant;
            }
        }
    }
    return $liste;
}

// Icecast: the mount in /admin/stats, then its listeners in
// /admin/listclients. Without that second page the mount still counts as on
// the air, with no listener.
function ondi_icecast($xml, $base, $login, $passe, $montage, &$adresses)
{
    $source = ondi_source($xml, $montage);
    if ($source === null) {
        return '0';
    }
    $auditeurs = 0;
    $secondes = 0;
    $corps = ondi_demander($base . '/admin/listclients?mount=' . rawurlencode($montage), true, $login, $passe);
    $liste = $corps === false ? null : ondi_xml($corps);
    if ($liste !== null) {
        foreach (ondi_enfants(ondi_enfant($liste, 'source', false), 'listener') as $auditeur) {
            $auditeurs++;
            $secondes += ondi_nombre(ondi_enfant($auditeur, 'Connected'));
            ondi_noter_adresse($adresses, ondi_enfant($auditeur, 'IP'));
        }
    }
    return ondi_article(ondi_nombre(ondi_enfant($source, 'max_listeners')), $auditeurs,
        ondi_nombre(ondi_enfant($source, 'bitrate')), ondi_moyenne($secondes, $auditeurs));
}

function ondi_steamcast($xml, $montage)
{
    $source = ondi_source(ondi_enfant($xml, 'sources'), $montage);
    if ($source === null) {
        return '0';
    }
    $auditeurs = ondi_nombre(ondi_enfant($source, 'nodes'));
    $moyenne = $auditeurs > 0 ? ondi_nombre(ondi_enfant($source, 'average_connect_time')) : 0;
    return ondi_article(ondi_nombre(ondi_enfant($source, 'max_nodes')), $auditeurs,
        ondi_nombre(ondi_enfant($source, 'bitrate')), $moyenne);
}

// The item of server n of the post.
function ondi_analyser($n, &$adresses)
{
    global $ondi_hote_audience;
    $hote = ondi_champ('adresse' . $n);
    $port = ondi_port(ondi_champ('port' . $n));
    $type = ondi_champ('type' . $n);
    $passe = ondi_champ('passe' . $n);
    $login = ondi_champ('login' . $n);
    $montage = ondi_champ('montage' . $n);
    // Compared as text: PHP would take "03" or "3.0" for 3 in a switch.
    if (!in_array($type, array('1', '2', '3', '4', '5'), true)) {
        return '2';
    }
    if ($type === '2' || $type === '3') {
        if (substr($montage, 0, 1) !== '/') {
            $montage = '/' . $montage;
        }
    }

    if ($type === '4') {
        if (!preg_match('/^(.+?)(?::([0-9]{1,5}))?$/D', $ondi_hote_audience, $parties)) {
            return '2';
        }
        $hoteService = ondi_hote($parties[1]);
        $portService = ondi_port(isset($parties[2]) ? $parties[2] : '');
        if ($hoteService === false || $portService === false) {
            return '2';
        }
        $corps = ondi_demander('http://' . $hoteService . ':' . $portService . '/currentaudience.cfm?radiouid='
            . rawurlencode($login), false, '', '');
        if ($corps === false) {
            return '2';
        }
        $texte = trim($corps);
        if (!preg_match('/^[0-9]+$/', $texte)) {
            return '0';
        }
        // Kept within the program's integers.
        return ondi_article(-1, (int)min((float)$texte, 2147483647.0), 128, -1);
    }

    $hote = ondi_hote($hote);
    if ($hote === false || $port === false) {
        return '2';
    }
    $base = 'http://' . $hote . ':' . $port;
    switch ($type) {
        case '1':
            $chemin = '/admin.cgi?mode=viewxml&pass=' . rawurlencode($passe);
            break;
        case '2':
            $chemin = '/admin/stats';
            break;
        case '3':
            $chemin = '/status.xml';
            break;
        case '5':
            $chemin = '/admin.cgi?mode=viewxml&pass=' . rawurlencode($passe) . '&sid=' . rawurlencode($montage);
            break;
        default:
            return '2';
    }
    $corps = ondi_demander($base . $chemin, true, $login, $passe, $type === '1' || $type === '5');
    if ($corps === false) {
        return '2';
    }
    $xml = ondi_xml($corps);
    if ($xml === null) {
        return '1';
    }
    switch ($type) {
        case '2':
            return ondi_icecast($xml, $base, $login, $passe, $montage, $adresses);
        case '3':
            return ondi_steamcast($xml, $montage);
        default:
            return ondi_shoutcast($xml, $adresses);
    }
}

// Sends what is written so far, so that the program's read time-out does not
// run out while a slow server is asked.
function ondi_pousser()
{
    if (ob_get_level() > 0) {
        @ob_flush();
    }
    flush();
}

if ($ondi_motdepasse !== '') {
    $recu = isset($_POST['motdepasse']) && is_string($_POST['motdepasse']) ? trim($_POST['motdepasse']) : '';
    if (!hash_equals($ondi_motdepasse, $recu)) {
        ondi_refuser(403, 'Refused');
    }
}

if (!function_exists('curl_init')) {
    header('Content-Type: text/plain; charset=UTF-8');
    echo 'CURL not installed. Contact your system administrator.';
    exit;
}
if (!function_exists('simplexml_load_string')) {
    header('Content-Type: text/plain; charset=UTF-8');
    echo 'SimpleXML not installed. Contact your system administrator.';
    exit;
}

header('Content-Type: text/plain; charset=UTF-8');
header('Cache-Control: no-store');
$adresses = array();
for ($n = 0; isset($_POST['adresse' . $n]); $n++) {
    // Each server gets its own allowance: a long list of slow servers must
    // not end the script half-way through its answer.
    @set_time_limit(60);
    echo ondi_analyser($n, $adresses), "\0";
    ondi_pousser();
}
echo "\0";

if ($ondi_fichier_audience) {
    file_put_contents($ondi_dossier . '/audience.txt', (string)count($adresses), LOCK_EX);
}
