/*
 * Reads a WAV through libsndfile in chunks of 8192 frames and encodes each chunk with LAME as a 64
 * kbit/s constant-rate mono stream. The output goes through an AtomicFileWriter. After the flush,
 * LAME's information frame is written over the start of the file. Any failing step returns early,
 * and the writer's destructor then discards the temporary file, so an old MP3 stays as it was.
 * lowerThreadPriority affects only the calling thread.
 */
#include "mp3encoder.h"

#include "results/atomicfile.h"

#include <QFile>

#include <lame/lame.h>
#include <sndfile.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace {

constexpr int kBitrateKbps = 64;
constexpr int kFramesPerChunk = 8192;

struct SndfileCloser {
    void operator()(SNDFILE* f) const { sf_close(f); }
};
struct LameCloser {
    void operator()(lame_global_flags* g) const { lame_close(g); }
};

}  // namespace

void lowerThreadPriority() {
    // On Linux the niceness of one thread is set through its thread id.
    setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), 10);
}

ErrorOr<void> encodeMp3(const QString& wavPath, const QString& mp3Path) {
    SF_INFO info{};
    std::unique_ptr<SNDFILE, SndfileCloser> in(sf_open(QFile::encodeName(wavPath).constData(), SFM_READ, &info));
    // sf_strerror(nullptr) gives the error of the last failed sf_open.
    if (!in) return ErrorOr<void>::failure(QStringLiteral("%1 cannot be read: %2").arg(wavPath, QString::fromUtf8(sf_strerror(nullptr))));
    if (info.channels < 1 || info.channels > 2)
        return ErrorOr<void>::failure(QStringLiteral("%1 has %2 channels; recordings have one or two").arg(wavPath).arg(info.channels));

    std::unique_ptr<lame_global_flags, LameCloser> lame(lame_init());
    if (!lame) return ErrorOr<void>::failure(QStringLiteral("the MP3 encoder could not be started"));
    lame_set_num_channels(lame.get(), info.channels);
    lame_set_in_samplerate(lame.get(), info.samplerate);
    lame_set_mode(lame.get(), MONO);  // two channels are mixed down
    lame_set_VBR(lame.get(), vbr_off);
    lame_set_brate(lame.get(), kBitrateKbps);
    // The first frame is an information frame: once the encoder is done it holds the
    // encoder's delay and padding, so that players and decoders give the recording's own
    // length, not the encoder's whole frames.
    lame_set_bWriteVbrTag(lame.get(), 1);
    if (lame_init_params(lame.get()) < 0)
        return ErrorOr<void>::failure(QStringLiteral("%1: the MP3 encoder does not take a sample rate of %2 Hz").arg(wavPath).arg(info.samplerate));

    AtomicFileWriter out;
    if (auto opened = out.open(mp3Path); !opened) return opened;
    std::vector<short> pcm(size_t(kFramesPerChunk) * size_t(info.channels));
    // LAME's own bound for one call's output: 1.25 * samples + 7200.
    std::vector<unsigned char> mp3(size_t(kFramesPerChunk) * 5 / 4 + 7200);
    for (;;) {
        const sf_count_t frames = sf_readf_short(in.get(), pcm.data(), kFramesPerChunk);
        // Zero frames means either the end of the file or a read error; sf_error below tells the
        // two apart.
        if (frames <= 0) break;
        // Two channels are passed interleaved; one channel passes the same buffer for both channel
        // arguments.
        const int n = info.channels == 2
                          ? lame_encode_buffer_interleaved(lame.get(), pcm.data(), int(frames), mp3.data(), int(mp3.size()))
                          : lame_encode_buffer(lame.get(), pcm.data(), pcm.data(), int(frames), mp3.data(), int(mp3.size()));
        if (n < 0) return ErrorOr<void>::failure(QStringLiteral("%1: the MP3 encoder failed (%2)").arg(wavPath).arg(n));
        if (auto w = out.write(QByteArrayView(reinterpret_cast<const char*>(mp3.data()), n)); !w) return w;
    }
    if (sf_error(in.get()) != SF_ERR_NO_ERROR)
        return ErrorOr<void>::failure(QStringLiteral("%1 cannot be read: %2").arg(wavPath, QString::fromUtf8(sf_strerror(in.get()))));
    // The flush emits the samples LAME still holds, and they must be written before the
    // information frame is filled in.
    const int n = lame_encode_flush(lame.get(), mp3.data(), int(mp3.size()));
    if (n < 0) return ErrorOr<void>::failure(QStringLiteral("%1: the MP3 encoder failed (%2)").arg(wavPath).arg(n));
    if (auto w = out.write(QByteArrayView(reinterpret_cast<const char*>(mp3.data()), n)); !w) return w;
    // lame_get_lametag_frame returns a size larger than the buffer when the frame does not fit, so
    // only a frame that fitted replaces the start of the file.
    const size_t tag = lame_get_lametag_frame(lame.get(), mp3.data(), mp3.size());
    if (tag > 0 && tag <= mp3.size())
        if (auto w = out.writeAt(0, QByteArrayView(reinterpret_cast<const char*>(mp3.data()), qsizetype(tag))); !w) return w;
    // The commit comes only after the tag, so the renamed MP3 is complete.
    return out.commit();
}
