/*
 * Trains a one-dimensional self-organising map of N colour neurons on a strided sample of a 24-bit
 * picture, then serves the trained neurons as a palette and as a nearest-colour lookup. The
 * constructor seeds the neurons along the grey axis at 16 times pixel scale and calls Learn. For
 * each sample, Learn lets Contest pick a winner, pulls it toward the sample with AlterSingle and
 * pulls its index neighbours with AlterNeighbours. ComputeRadPower refreshes the neighbour weights
 * whenever the learning rate and radius decay. Afterwards the neurons are scaled back to 0..255,
 * tagged with their palette index and sorted by green, so Lookup can search outward from
 * GreenIndex.
 */
#include "imagecore/NeurQuant.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "platform/rtl/System.h"

namespace {

constexpr int32_t kPrimes[] = {499, 491, 487, 503};

// Returns the first of 499, 491 and 487 that does not divide length, else 503; Learn adds the
// result to the pixel position as its stride.
int32_t SampleStep(int64_t length) {
    for (int32_t prime : {kPrimes[0], kPrimes[1], kPrimes[2]})
        if (length % prime != 0) return prime;
    return kPrimes[3];
}

}  // namespace

int32_t TNeuQuant::SamplingFactorForSize(int64_t Pixels) {
    if (Pixels < 2000) return 1;
    // Example: 150000 pixels gives 13*148000/148000+2 = 15 and 2000 pixels gives 2; from roughly
    // 315000 pixels on, the clamp holds the factor at 30.
    return int32_t(std::clamp<int64_t>(Round(13.0L * (Pixels - 2000) / 148000 + 2), 1, 30));
}

int32_t TNeuQuant::SamplingFactorForQuality(int32_t Quality) {
    // Quality 100 gives 1 (every pixel), 50 gives trunc(14.5)+1 = 15 and 0 gives 30.
    return int32_t(Trunc((100 - Quality) / 100.0L * 29)) + 1;
}

TNeuQuant::TNeuQuant(TIEBaseBitmap* Picture, TRGB* ColorMap, int32_t NColors, int32_t SamplingFactor)
    : N(std::clamp(NColors, 1, 256)), Net(size_t(N)), Bias(size_t(N)), Freq(size_t(N), 65536 / N),
      RadPower(size_t(N / 8)) {
    // Neuron i starts at grey i*4096/N, evenly spread over the 0..4095 learning scale; for N=256,
    // neuron i is 16*i.
    for (int32_t i = 0; i < N; ++i) Net[size_t(i)].c[0] = Net[size_t(i)].c[1] = Net[size_t(i)].c[2] = i * 4096 / N;
    Learn(Picture, std::clamp(SamplingFactor, 1, 30));
    for (int32_t i = 0; i < N; ++i) {
        Neuron& n = Net[size_t(i)];
        // Divides back from the 16x learning scale to 0..255; c[3] records the palette position
        // before BuildGreenIndex reorders Net.
        for (int ch = 0; ch < 3; ++ch) n.c[ch] /= 16;
        n.c[3] = i;
        ColorMap[i] = TRGB{uint8_t(n.c[0]), uint8_t(n.c[1]), uint8_t(n.c[2])};
    }
    // Must run last: it sorts Net, so ColorMap has to be written before it, in the original neuron
    // order.
    BuildGreenIndex();
}

void TNeuQuant::ComputeRadPower(int32_t rad, int32_t alpha) {
    // Weight at distance k from the winner is alpha*256 at k=0 and falls quadratically toward 0 at
    // k=rad. AlterNeighbours divides it by 262144 (1024*256), so the neighbour moves
    // alpha/1024*(1-k²/rad²) of the way. Example: rad=32, alpha=1024, k=16 gives 1024*192 =
    // 196608, a move of 0.75.
    for (int32_t k = 0; k < rad; ++k)
        RadPower[size_t(k)] = alpha * (((rad * rad - k * k) * 256) / (rad * rad));
}

// The sampling position wraps modulo the pixel count, so pictures smaller than the prime step are
// sampled inside the picture as well.
void TNeuQuant::Learn(TIEBaseBitmap* Picture, int32_t f) {
    const int32_t width = Picture->GetWidth();
    const int64_t pixels = int64_t(width) * Picture->GetHeight();
    if (pixels <= 0) return;
    const int64_t length = 3 * pixels;
    // decay is 30 for f=1 and 39 for f=30; alpha loses 1/decay of itself at each checkpoint, and
    // checkpoints come every delta samples, about 100 in all.
    const int32_t decay = 30 + (f - 1) / 3;
    const int64_t samples = length / (3 * f);
    const int64_t delta = std::max<int64_t>(samples / 100, 1);
    int32_t alpha = 1024;
    // Radius is kept in 1/64 neuron units, so N=256 gives 2048 and rad 32. rad never exceeds N/8,
    // the size of RadPower. It becomes 0, which stops neighbour updates, once radius is below 128,
    // so for N<16 only the winner ever moves.
    int32_t radius = (N / 8) * 64;
    int32_t rad = radius < 128 ? 0 : radius >> 6;
    ComputeRadPower(rad, alpha);
    const int64_t step = SampleStep(length);
    int64_t p = 0;
    for (int64_t i = 0; i < samples;) {
        // p stays below pixels, so p/width is a valid row and p%width a column.
        const auto* row = static_cast<const TRGB*>(Picture->GetScanLine(int32_t(p / width)));
        const TRGB& px = row[p % width];
        // Samples enter in blue, green, red order at 16x scale, matching the neuron layout.
        const int32_t target[3] = {px.b << 4, px.g << 4, px.r << 4};
        const int32_t j = Contest(target[0], target[1], target[2]);
        AlterSingle(alpha, j, target);
        if (rad > 0) AlterNeighbours(rad, j, target);
        p = (p + step) % pixels;
        if (++i % delta == 0) {
            alpha -= alpha / decay;
            radius -= radius / 30;
            rad = radius < 128 ? 0 : radius >> 6;
            ComputeRadPower(rad, alpha);
        }
    }
}

// The winner is the neuron nearest after its bias (which keeps seldom-chosen neurons in play);
// the nearest neuron without bias has its frequency raised and its bias lowered.
int32_t TNeuQuant::Contest(int32_t b, int32_t g, int32_t r) {
    int32_t bestd = INT_MAX, bestbiasd = INT_MAX, bestpos = 0, bestbiaspos = 0;
    for (int32_t i = 0; i < N; ++i) {
        const Neuron& n = Net[size_t(i)];
        const int32_t dist = std::abs(n.c[0] - b) + std::abs(n.c[1] - g) + std::abs(n.c[2] - r);
        if (dist < bestd) {
            bestd = dist;
            bestpos = i;
        }
        const int32_t biasdist = dist - (Bias[size_t(i)] >> 12);
        if (biasdist < bestbiasd) {
            bestbiasd = biasdist;
            bestbiaspos = i;
        }
        // Every neuron's frequency decays by 1/1024 and the removed amount is added to its bias;
        // neurons that stop winning gain bias and win the biased contest more easily.
        const int32_t betafreq = Freq[size_t(i)] >> 10;
        Freq[size_t(i)] -= betafreq;
        Bias[size_t(i)] += betafreq << 10;
    }
    // The winner by plain distance gets its frequency raised and its bias cut by 65536, which is
    // 16 distance units after the >>12.
    Freq[size_t(bestpos)] += 64;
    Bias[size_t(bestpos)] -= 65536;
    return bestbiaspos;
}

void TNeuQuant::AlterSingle(int32_t alpha, int32_t j, const int32_t* target) {
    Neuron& n = Net[size_t(j)];
    // alpha is in 1/1024 units: at the starting 1024 the neuron jumps onto the target, and later
    // moves cover a shrinking fraction.
    for (int ch = 0; ch < 3; ++ch) n.c[ch] -= (alpha * (n.c[ch] - target[ch])) / 1024;
}

void TNeuQuant::AlterNeighbours(int32_t rad, int32_t j, const int32_t* target) {
    // lo and hi are exclusive bounds clipped to the array, so at most rad-1 neurons on each side
    // move and t never reaches rad.
    const int32_t lo = std::max(j - rad, -1), hi = std::min(j + rad, N);
    int32_t k = j + 1, m = j - 1, t = 1;
    auto move = [&](Neuron& n, int32_t a) {
        for (int ch = 0; ch < 3; ++ch) n.c[ch] -= int32_t((int64_t(a) * (n.c[ch] - target[ch])) / 262144);
    };
    // Walks outward on both sides in step, so both neurons at distance t use the same weight
    // RadPower[t].
    while (k < hi || m > lo) {
        const int32_t a = RadPower[size_t(t++)];
        if (k < hi) move(Net[size_t(k++)], a);
        if (m > lo) move(Net[size_t(m--)], a);
    }
}

// Selection-sorts Net by green, ascending. GreenIndex[v] becomes the middle position of the run of
// neurons with green v. For green values absent from the net it becomes the position of the first
// neuron with larger green, or N-1 past the largest.
void TNeuQuant::BuildGreenIndex() {
    int32_t previous = 0, start = 0;
    for (int32_t i = 0; i < N; ++i) {
        int32_t smallest = i;
        for (int32_t j = i + 1; j < N; ++j)
            if (Net[size_t(j)].c[1] < Net[size_t(smallest)].c[1]) smallest = j;
        std::swap(Net[size_t(i)], Net[size_t(smallest)]);
        const int32_t value = Net[size_t(i)].c[1];
        // Closes the run of the previous green when a new value starts. Example: greens 3,3,3,7
        // give GreenIndex[3] = (0+3)/2 = 1 and GreenIndex[4..6] = 3.
        if (value != previous) {
            GreenIndex[previous] = (start + i) / 2;
            for (int32_t v = previous + 1; v < value; ++v) GreenIndex[v] = i;
            previous = value;
            start = i;
        }
    }
    GreenIndex[previous] = (start + N - 1) / 2;
    for (int32_t v = previous + 1; v < 256; ++v) GreenIndex[v] = N - 1;
}

int32_t TNeuQuant::Lookup(TRGB Color) const {
    const int32_t b = Color.b, g = Color.g, r = Color.r;
    // bestd starts at 1000, above the largest possible distance 3*255, so the first neuron visited
    // always sets best and the result is never -1.
    int32_t bestd = 1000, best = -1;
    int32_t i = GreenIndex[g], j = i - 1;
    auto visit = [&](const Neuron& n, int32_t d) {
        // Adds blue and returns before adding red once the sum is already no better.
        d = std::abs(d) + std::abs(n.c[0] - b);
        if (d >= bestd) return;
        d += std::abs(n.c[2] - r);
        if (d < bestd) {
            bestd = d;
            best = n.c[3];
        }
    };
    // Scans up and down from the green start point. Each direction stops once its green difference
    // alone reaches the best full distance, because neurons further along are sorted by green and
    // can only be farther.
    while (i < N || j >= 0) {
        if (i < N) {
            const Neuron& n = Net[size_t(i)];
            const int32_t d = n.c[1] - g;
            if (d >= bestd) {
                i = N;
            } else {
                ++i;
                visit(n, d);
            }
        }
        if (j >= 0) {
            const Neuron& n = Net[size_t(j)];
            const int32_t d = g - n.c[1];
            if (d >= bestd) {
                j = -1;
            } else {
                --j;
                visit(n, d);
            }
        }
    }
    return best;
}
