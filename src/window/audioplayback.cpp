/*
 * Wraps a ticket from AudioStream::play, where 0 means the device cannot play. The destructor and
 * stop both cancel the ticket, dropping its samples and end notice.
 */
#include "audioplayback.h"

std::unique_ptr<AudioPlayback> AudioPlayback::start(AudioStream& stream, QByteArray pcm, std::function<void()> onEnded,
                                                    MediaError& error) {
    QString text;
    const quint64 ticket = stream.play(std::move(pcm), std::move(onEnded), text);
    if (ticket == 0) {
        error = {text, QStringLiteral("play")};
        return nullptr;
    }
    return std::unique_ptr<AudioPlayback>(new AudioPlayback(stream, ticket));
}

AudioPlayback::~AudioPlayback() { stream_.cancel(ticket_); }

void AudioPlayback::stop() { stream_.cancel(ticket_); }
