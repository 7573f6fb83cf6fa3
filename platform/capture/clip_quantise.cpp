// Median cut for frames of more than 256 colours: the colours are split again and
// again at the weighted median of the widest channel of the widest box, and each box
// is drawn with the average of its colours. Steady colours are kept exact first.
#include <algorithm>
#include <vector>

#include "capture.h"
#include "clip_quantise.h"

namespace {

struct Box {
    int begin, end;  // a range of the colour list
    int channel;     // the widest: 16 red, 8 green, 0 blue (the shift in 0xRRGGBB)
    int range;       // its extent; 0 = one colour, nothing left to split
};

int Channel(const ClipColour* c, int shift) { return (int)(Capture_Rgb(c->pixel) >> shift) & 255; }

Box Measure(ClipColour** list, int begin, int end) {
    Box box = {begin, end, 16, 0};
    for (int shift : {16, 8, 0}) {
        int lo = 255, hi = 0;
        for (int i = begin; i < end; i++) {
            int v = Channel(list[i], shift);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        if (hi - lo > box.range) {
            box.range = hi - lo;
            box.channel = shift;
        }
    }
    return box;
}

// Splits a box of at least two colours at the weighted median of its widest channel.
int SplitPoint(ClipColour** list, const Box& box) {
    std::sort(list + box.begin, list + box.end, [&](const ClipColour* a, const ClipColour* b) {
        return Channel(a, box.channel) < Channel(b, box.channel);
    });
    uint64_t total = 0, below = 0;
    for (int i = box.begin; i < box.end; i++) total += list[i]->count;
    int split = box.begin + 1;
    while (split < box.end - 1 && (below += list[split - 1]->count) * 2 < total) split++;
    return split;
}

uint32_t Average(ClipColour** list, const Box& box) {
    uint64_t sum[3] = {0, 0, 0}, total = 0;
    for (int i = box.begin; i < box.end; i++) {
        uint32_t rgb = Capture_Rgb(list[i]->pixel);
        uint32_t n = list[i]->count;
        sum[0] += (uint64_t)(rgb >> 16 & 255) * n;
        sum[1] += (uint64_t)(rgb >> 8 & 255) * n;
        sum[2] += (uint64_t)(rgb & 255) * n;
        total += n;
    }
    if (total == 0) total = 1;
    return (uint32_t)((sum[0] + total / 2) / total) << 16 | (uint32_t)((sum[1] + total / 2) / total) << 8 |
           (uint32_t)((sum[2] + total / 2) / total);
}

}  // namespace

int Clip_Quantise(ClipColour* colours, int n, int size, uint32_t* palette, int first) {
    int used = 0;
    std::vector<ClipColour*> rest;
    for (int i = 0; i < n; i++) {
        if (colours[i].steady && used < size / 2) {
            palette[used] = Capture_Rgb(colours[i].pixel);
            colours[i].index = (uint8_t)(first + used++);
        } else {
            rest.push_back(&colours[i]);
        }
    }
    if (rest.empty()) return used;

    std::vector<Box> boxes = {Measure(rest.data(), 0, (int)rest.size())};
    while (used + (int)boxes.size() < size) {
        auto widest = std::max_element(boxes.begin(), boxes.end(),
                                       [](const Box& a, const Box& b) { return a.range < b.range; });
        if (widest->range == 0) break;
        Box box = *widest;
        int split = SplitPoint(rest.data(), box);
        *widest = Measure(rest.data(), box.begin, split);
        boxes.push_back(Measure(rest.data(), split, box.end));
    }
    for (const Box& box : boxes) {
        palette[used] = Average(rest.data(), box);
        for (int i = box.begin; i < box.end; i++) rest[i]->index = (uint8_t)(first + used);
        used++;
    }
    return used;
}
