#include "audio/AudioFeed.h"

#include "audio/AudioRates.h"
#include "audio/ImaAdpcm.h"

void AudioFeed::SetSampleRate(quint32 blockRate)
{
    m_rate = AudioRates::OutputRate(blockRate);
}

bool AudioFeed::PlayAdpcmBlock(QByteArrayView adpcm, int stepIndex, qint16 predictor)
{
    if (!m_open || adpcm.isEmpty())
        return false;
    // Played whole, however long: the queue has no 16-bit length to respect.
    return m_queue.push({ImaAdpcm::DecodeBlock(adpcm, ImaAdpcm::StartState(predictor, stepIndex)), m_rate.load()});
}
