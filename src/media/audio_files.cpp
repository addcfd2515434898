#include "media/audio_files.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/intreadwrite.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace ondi {

namespace {

// Bit rates (kbit/s) by MPEG audio header index; 0 is free format, 15 is
// forbidden.
constexpr int kDebitsMpeg1[3][15] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448}, // layer I
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},    // layer II
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},     // layer III
};
constexpr int kDebitsMpeg2[2][15] = {
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256}, // layer I
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},      // layers II and III
};

// The bit rate written in an MPEG audio frame header, or 0 when the bytes
// are no such header (or a free-format one, which has no rate to tell).
int DebitEnteteMpeg(const uint8_t *p, int taille)
{
    if (taille < 4 || p[0] != 0xFF || (p[1] & 0xE0) != 0xE0)
        return 0;
    const int version = (p[1] >> 3) & 3; // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
    const int couche = (p[1] >> 1) & 3;  // 3 layer I, 2 layer II, 1 layer III
    const int index = p[2] >> 4;
    if (version == 1 || couche == 0 || index == 15)
        return 0;
    if (version == 3)
        return kDebitsMpeg1[3 - couche][index];
    return kDebitsMpeg2[couche == 3 ? 0 : 1][index];
}

// A rate outside what any audio codec writes is a damaged or hostile header;
// at 1 Hz a single packet would resample into gigabytes.
constexpr int kEchantillonnageMin = 1000;
constexpr int kEchantillonnageMax = 768000;
bool EchantillonnagePlausible(int hz)
{
    return hz >= kEchantillonnageMin && hz <= kEchantillonnageMax;
}

bool EstMpegAudio(AVCodecID id)
{
    return id == AV_CODEC_ID_MP1 || id == AV_CODEC_ID_MP2 || id == AV_CODEC_ID_MP3;
}

// Opens a file for reading through the file protocol and only it: a name
// that looks like a URL, or a playlist-like format pointing elsewhere, reads
// nothing else.
AVFormatContext *OuvrirConteneur(const QString &chemin)
{
    const QByteArray url = "file:" + QFile::encodeName(chemin);
    AVDictionary *options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext *format = nullptr;
    const int r = avformat_open_input(&format, url.constData(), nullptr, &options);
    av_dict_free(&options);
    if (r < 0)
        return nullptr;
    if (avformat_find_stream_info(format, nullptr) < 0) {
        avformat_close_input(&format);
        return nullptr;
    }
    return format;
}

// The length of an MPEG audio stream from its frames, read without decoding.
// Its container length is only an estimate from the first frame's bit rate
// when the file has no VBR header (wrong for any VBR file), counts the
// encoder's delay and padding, and trusts the header of a cut file.
// 0 when the frames tell no length.
double DureeParTrames(const QString &chemin, int fluxVoulu)
{
    AVFormatContext *format = OuvrirConteneur(chemin);
    if (!format)
        return 0.0;
    double secondes = 0.0;
    if (fluxVoulu < int(format->nb_streams)) {
        const AVStream *st = format->streams[fluxVoulu];
        const int echantillonnage = st->codecpar->sample_rate;
        int64_t duree = 0;
        int64_t sautes = 0; // decoder delay and end padding, in samples
        AVPacket *paquet = av_packet_alloc();
        while (paquet && av_read_frame(format, paquet) >= 0) {
            if (paquet->stream_index == fluxVoulu && paquet->duration > 0) {
                duree += paquet->duration;
                size_t taille = 0;
                if (const uint8_t *saut = av_packet_get_side_data(paquet, AV_PKT_DATA_SKIP_SAMPLES, &taille);
                    saut && taille >= 8)
                    sautes += int64_t(AV_RL32(saut)) + int64_t(AV_RL32(saut + 4));
            }
            av_packet_unref(paquet);
        }
        av_packet_free(&paquet);
        secondes = duree * av_q2d(st->time_base);
        if (echantillonnage > 0)
            secondes -= double(sautes) / echantillonnage;
    }
    avformat_close_input(&format);
    return std::max(0.0, secondes);
}

} // namespace

qint64 SecondesEnOctetsLecture(double secondes)
{
    if (!(secondes > 0.0)) // also NaN
        return 0;
    const double trames = std::floor(secondes * EchantillonnageLecture + 1e-6);
    if (trames >= double(std::numeric_limits<qint64>::max() / OctetsParTrameLecture))
        return std::numeric_limits<qint64>::max() / OctetsParTrameLecture * OctetsParTrameLecture;
    return qint64(trames) * OctetsParTrameLecture;
}

double OctetsEnSecondesLecture(qint64 octets)
{
    return double(octets / OctetsParTrameLecture) / EchantillonnageLecture;
}

struct TDecodeurAudio::Etat
{
    AVFormatContext *format = nullptr;
    AVCodecContext *codec = nullptr;
    SwrContext *swr = nullptr;
    AVPacket *paquet = nullptr;
    AVFrame *trame = nullptr;
    int flux = -1;
    bool finPaquets = false; // the decoder was told the file has ended
    bool fini = false;

    // The input format the resampler was set up for.
    AVChannelLayout dispositionSwr{};
    int formatSwr = -1;
    int echantillonnageSwr = 0;

    // After a repositioning: the byte aimed at, until the first frame tells
    // where decoding actually resumed; then how many bytes to drop.
    bool calerSurTrame = false;
    qint64 cible = 0;
    qint64 aSauter = 0;

    std::vector<uint8_t> enAttente; // PCM decoded ahead (while checking the file)

    ~Etat()
    {
        swr_free(&swr);
        av_channel_layout_uninit(&dispositionSwr);
        av_frame_free(&trame);
        av_packet_free(&paquet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }

    bool PreparerSwr(const AVFrame *f)
    {
        if (swr && formatSwr == f->format && echantillonnageSwr == f->sample_rate
            && av_channel_layout_compare(&dispositionSwr, &f->ch_layout) == 0)
            return true;
        swr_free(&swr);
        if (!EchantillonnagePlausible(f->sample_rate) || f->ch_layout.nb_channels <= 0)
            return false;
        AVChannelLayout entree{};
        if (f->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || av_channel_layout_check(&f->ch_layout) == 0)
            av_channel_layout_default(&entree, f->ch_layout.nb_channels);
        else if (av_channel_layout_copy(&entree, &f->ch_layout) < 0)
            return false;
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        const int r = swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_S16, EchantillonnageLecture, &entree,
                                          AVSampleFormat(f->format), f->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&entree);
        if (r < 0 || !swr || swr_init(swr) < 0) {
            swr_free(&swr);
            return false;
        }
        av_channel_layout_uninit(&dispositionSwr);
        av_channel_layout_copy(&dispositionSwr, &f->ch_layout);
        formatSwr = f->format;
        echantillonnageSwr = f->sample_rate;
        return true;
    }

    // Adds PCM to the output, first dropping what precedes a repositioning
    // target.
    void Ajouter(std::vector<uint8_t> &sortie, const uint8_t *donnees, qint64 taille)
    {
        const qint64 saut = std::min(aSauter, taille);
        aSauter -= saut;
        sortie.insert(sortie.end(), donnees + saut, donnees + taille);
    }

    // Resamples one frame (or, with no frame, what the resampler still
    // holds) onto the output. False when the resampler cannot take it.
    bool Convertir(const AVFrame *f, std::vector<uint8_t> &sortie)
    {
        if (f && !PreparerSwr(f))
            return false;
        if (!swr)
            return true;
        const int entrees = f ? f->nb_samples : 0;
        const int places = swr_get_out_samples(swr, entrees);
        if (places < 0)
            return false;
        if (places == 0)
            return true;
        std::vector<uint8_t> tampon(size_t(places) * OctetsParTrameLecture);
        uint8_t *sorties[1] = {tampon.data()};
        const int n = swr_convert(swr, sorties, places, f ? const_cast<const uint8_t **>(f->extended_data) : nullptr,
                                  entrees);
        if (n < 0)
            return false;
        Ajouter(sortie, tampon.data(), qint64(n) * OctetsParTrameLecture);
        return true;
    }

    // Where in the playing format this frame starts, or -1 when unknown.
    qint64 DebutTrame(const AVFrame *f) const
    {
        const int64_t pts = f->best_effort_timestamp;
        if (pts == AV_NOPTS_VALUE)
            return -1;
        const AVStream *st = format->streams[flux];
        const int64_t origine = st->start_time == AV_NOPTS_VALUE ? 0 : st->start_time;
        return SecondesEnOctetsLecture((pts - origine) * av_q2d(st->time_base));
    }

    // Decodes until some PCM is produced; false at the end of the file.
    bool Decoder(std::vector<uint8_t> &sortie)
    {
        const size_t avant = sortie.size();
        while (!fini && sortie.size() == avant) {
            const int r = avcodec_receive_frame(codec, trame);
            if (r == 0) {
                if (calerSurTrame) {
                    calerSurTrame = false;
                    const qint64 debut = DebutTrame(trame);
                    aSauter = debut < 0 ? 0 : std::max<qint64>(0, cible - debut);
                }
                const bool ok = Convertir(trame, sortie);
                av_frame_unref(trame);
                if (!ok)
                    fini = true;
                continue;
            }
            if (r == AVERROR_EOF) {
                Convertir(nullptr, sortie); // the resampler's tail
                fini = true;
                break;
            }
            if (r != AVERROR(EAGAIN)) {
                fini = true;
                break;
            }
            if (finPaquets) { // cannot happen after the flush packet, but never spin
                fini = true;
                break;
            }
            const int lu = av_read_frame(format, paquet);
            if (lu < 0) {
                finPaquets = true;
                avcodec_send_packet(codec, nullptr);
                continue;
            }
            if (paquet->stream_index == flux) {
                // A damaged packet is skipped: the rest of the file still plays.
                const int envoi = avcodec_send_packet(codec, paquet);
                if (envoi < 0 && envoi != AVERROR(EAGAIN) && envoi != AVERROR_INVALIDDATA)
                    fini = true;
            }
            av_packet_unref(paquet);
        }
        return sortie.size() > avant;
    }
};

TDecodeurAudio::TDecodeurAudio()
    : d(std::make_unique<Etat>())
{
}
TDecodeurAudio::~TDecodeurAudio() = default;

std::unique_ptr<TDecodeurAudio> TDecodeurAudio::Ouvrir(const QString &chemin)
{
    return Ouvrir(chemin, true);
}

std::unique_ptr<TDecodeurAudio> TDecodeurAudio::OuvrirSansMesure(const QString &chemin)
{
    return Ouvrir(chemin, false);
}

std::unique_ptr<TDecodeurAudio> TDecodeurAudio::Ouvrir(const QString &chemin, bool mesurer)
{
    if (chemin.isEmpty())
        return nullptr;
    std::unique_ptr<TDecodeurAudio> dec(new TDecodeurAudio);
    Etat &e = *dec->d;

    e.format = OuvrirConteneur(chemin);
    if (!e.format)
        return nullptr;
    const AVCodec *decodeur = nullptr;
    e.flux = av_find_best_stream(e.format, AVMEDIA_TYPE_AUDIO, -1, -1, &decodeur, 0);
    if (e.flux < 0 || !decodeur)
        return nullptr;
    AVStream *st = e.format->streams[e.flux];
    const AVCodecParameters *par = st->codecpar;
    if (!EchantillonnagePlausible(par->sample_rate) || par->ch_layout.nb_channels <= 0)
        return nullptr;
    e.codec = avcodec_alloc_context3(decodeur);
    if (!e.codec || avcodec_parameters_to_context(e.codec, par) < 0 || avcodec_open2(e.codec, decodeur, nullptr) < 0)
        return nullptr;
    e.paquet = av_packet_alloc();
    e.trame = av_frame_alloc();
    if (!e.paquet || !e.trame)
        return nullptr;

    TInfosFichierAudio &infos = dec->m_infos;
    infos.Echantillonnage = par->sample_rate;
    infos.Canaux = par->ch_layout.nb_channels;
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
        infos.DureeSecondes = st->duration * av_q2d(st->time_base);
    else if (e.format->duration != AV_NOPTS_VALUE && e.format->duration > 0)
        infos.DureeSecondes = double(e.format->duration) / AV_TIME_BASE;
    const int64_t debit = par->bit_rate > 0 ? par->bit_rate : e.format->bit_rate;
    infos.Bitrate = debit > 0 ? int((debit + 500) / 1000) : 0;

    // A file counts only once real audio comes out of it; the first packet
    // also carries the MPEG frame header that gives an MP3 its bit rate.
    const bool mpeg = EstMpegAudio(par->codec_id);
    bool enteteLue = false;
    while (!e.fini && e.enAttente.empty()) {
        if (mpeg && !enteteLue) {
            // Peek at the first packet of the stream before decoding it.
            const int lu = av_read_frame(e.format, e.paquet);
            if (lu < 0)
                return nullptr;
            if (e.paquet->stream_index == e.flux) {
                enteteLue = true;
                if (const int kbits = DebitEnteteMpeg(e.paquet->data, e.paquet->size))
                    infos.Bitrate = kbits;
                avcodec_send_packet(e.codec, e.paquet);
            }
            av_packet_unref(e.paquet);
            continue;
        }
        e.Decoder(e.enAttente);
    }
    if (e.enAttente.empty())
        return nullptr;

    // A length guessed from the bit rate is no length: read the packets'
    // own durations, and failing those, decode the whole file once.
    if (mpeg || infos.DureeSecondes <= 0.0 || e.format->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE)
        if (const double parTrames = DureeParTrames(chemin, e.flux); parTrames > 0.0)
            infos.DureeSecondes = parTrames;
    if (infos.DureeSecondes <= 0.0 && mesurer) {
        auto compteur = OuvrirSansMesure(chemin);
        qint64 total = 0;
        std::vector<uint8_t> pcm;
        while (compteur && compteur->Lire(pcm)) {
            total += qint64(pcm.size());
            pcm.clear();
        }
        infos.DureeSecondes = OctetsEnSecondesLecture(total);
    }
    // Halves go to the even neighbour, as every rounding to a whole number here.
    infos.Duree = int(std::min(std::nearbyint(infos.DureeSecondes), double(std::numeric_limits<int>::max())));
    infos.Valide = true;
    return dec;
}

bool TDecodeurAudio::Lire(std::vector<uint8_t> &sortie)
{
    if (!d->enAttente.empty()) {
        d->Ajouter(sortie, d->enAttente.data(), qint64(d->enAttente.size()));
        d->enAttente.clear();
        return true;
    }
    return d->Decoder(sortie);
}

bool TDecodeurAudio::Positionner(qint64 octets)
{
    Etat &e = *d;
    const AVStream *st = e.format->streams[e.flux];
    octets = std::max<qint64>(0, octets) / OctetsParTrameLecture * OctetsParTrameLecture;
    const double secondes = OctetsEnSecondesLecture(octets);
    const int64_t origine = st->start_time == AV_NOPTS_VALUE ? 0 : st->start_time;
    const int64_t ts = origine + int64_t(secondes / av_q2d(st->time_base));
    if (av_seek_frame(e.format, e.flux, ts, AVSEEK_FLAG_BACKWARD) < 0
        && av_seek_frame(e.format, e.flux, ts, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY) < 0)
        return false;
    avcodec_flush_buffers(e.codec);
    swr_free(&e.swr); // its delay line holds audio from before the jump
    e.formatSwr = -1;
    e.enAttente.clear();
    e.finPaquets = false;
    e.fini = false;
    e.calerSurTrame = true;
    e.cible = octets;
    e.aSauter = 0;
    return true;
}

TInfosFichierAudio InfosFichierAudio(const QString &chemin)
{
    auto dec = TDecodeurAudio::Ouvrir(chemin);
    if (!dec)
        return {};
    return dec->Infos();
}

const QStringList &ExtensionsAudio()
{
    static const QStringList extensions = {QStringLiteral(".mp3"), QStringLiteral(".mp2"), QStringLiteral(".mp1"),
                                           QStringLiteral(".ogg"), QStringLiteral(".wav"), QStringLiteral(".aiff"),
                                           QStringLiteral(".wma")};
    return extensions;
}

bool ExtensionAudio(const QString &chemin, bool avecWMA)
{
    for (const QString &extension : ExtensionsAudio()) {
        if (chemin.endsWith(extension, Qt::CaseInsensitive))
            return avecWMA || extension != QLatin1StringView(".wma");
    }
    return false;
}

bool DecodeurWMADisponible()
{
    return avcodec_find_decoder(AV_CODEC_ID_WMAV1) && avcodec_find_decoder(AV_CODEC_ID_WMAV2);
}

double DureeFichierAudio(const QString &chemin)
{
    return InfosFichierAudio(chemin).DureeSecondes;
}

} // namespace ondi
