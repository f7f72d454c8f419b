#pragma once

#include <QByteArray>
#include <QtEndian>
#include <cmath>
#include <numbers>
#include <vector>

// The loudest whole frequency of a stretch of sound, by a Goertzel scan of every hertz in [lowHz, highHz]:
// enough to tell apart tones 100 Hz apart and to place one within a hertz or two.
inline int DominantFrequency(const std::vector<double>& samples, int rate, int lowHz, int highHz)
{
    int best = 0;
    double bestPower = -1.0;
    for (int hz = lowHz; hz <= highHz; ++hz) {
        const double coefficient = 2.0 * std::cos(2.0 * std::numbers::pi * hz / rate);
        double s1 = 0.0, s2 = 0.0;
        for (const double x : samples) {
            const double s0 = x + coefficient * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
        if (power > bestPower) {
            bestPower = power;
            best = hz;
        }
    }
    return best;
}

// 16-bit little-endian PCM as samples.
inline std::vector<double> PcmSamples(const QByteArray& pcm)
{
    std::vector<double> samples;
    samples.reserve(size_t(pcm.size() / 2));
    for (qsizetype i = 0; i + 1 < pcm.size(); i += 2)
        samples.push_back(double(qFromLittleEndian<qint16>(pcm.constData() + i)));
    return samples;
}

// Root mean square of the samples.
inline double Loudness(const std::vector<double>& samples)
{
    double sum = 0.0;
    for (const double x : samples)
        sum += x * x;
    return samples.empty() ? 0.0 : std::sqrt(sum / double(samples.size()));
}
