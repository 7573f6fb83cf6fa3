// Median cut for frames of more than 256 colours: the colours are split again and
// again at the weighted median of the widest channel of the widest box, and each box
// is drawn with the average of its colours. Steady colours are kept exact first.
// The cut works on a coarser grid of 4 bits a channel (at most 4,096 cells, each
// standing for the average of its colours), so that a frame of tens of thousands of
// colours costs little more than one of a few hundred; a split partitions its box
// around the median found from a histogram of the channel, a pass rather than a sort.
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

int Channel(const ClipColour* c, int shift) { return (int)(c->rgb >> shift) & 255; }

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

// Splits a box of at least two colours at the weighted median of its widest channel:
// the colours up to the median value go first. Returns where the second part begins.
int SplitPoint(ClipColour** list, const Box& box) {
    uint64_t weight[256] = {}, total = 0;
    for (int i = box.begin; i < box.end; i++) {
        weight[Channel(list[i], box.channel)] += list[i]->count;
        total += list[i]->count;
    }
    int median = 0;
    for (uint64_t below = weight[0]; below * 2 < total; below += weight[++median]) {}
    // Both parts must hold a colour: the top value of the box goes to the second.
    int top = 0;
    for (int i = box.begin; i < box.end; i++) top = std::max(top, Channel(list[i], box.channel));
    if (median >= top) median = top - 1;
    ClipColour** split = std::partition(list + box.begin, list + box.end,
                                        [&](const ClipColour* c) { return Channel(c, box.channel) <= median; });
    return (int)(split - list);
}

uint32_t Average(ClipColour** list, const Box& box) {
    uint64_t sum[3] = {0, 0, 0}, total = 0;
    for (int i = box.begin; i < box.end; i++) {
        uint32_t rgb = list[i]->rgb;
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

// The 4-bit cell of a colour, 0xRGB.
int Cell(uint32_t rgb) { return (int)((rgb >> 12 & 0xF00) | (rgb >> 8 & 0xF0) | (rgb >> 4 & 0xF)); }

// The colours not kept exact, gathered into their cells: one entry a cell, with the
// cell's count and the average of its colours. cell[] gives each cell's entry.
std::vector<ClipColour> GatherCells(const std::vector<ClipColour*>& rest, std::vector<int>& cell) {
    std::vector<uint64_t> sum(4096 * 3, 0), count(4096, 0);
    for (const ClipColour* c : rest) {
        int k = Cell(c->rgb);
        sum[3 * k] += (uint64_t)(c->rgb >> 16 & 255) * c->count;
        sum[3 * k + 1] += (uint64_t)(c->rgb >> 8 & 255) * c->count;
        sum[3 * k + 2] += (uint64_t)(c->rgb & 255) * c->count;
        count[k] += c->count;
    }
    std::vector<ClipColour> cells;
    for (int k = 0; k < 4096; k++) {
        if (count[k] == 0) continue;
        uint64_t n = count[k];
        uint32_t rgb = (uint32_t)((sum[3 * k] + n / 2) / n) << 16 | (uint32_t)((sum[3 * k + 1] + n / 2) / n) << 8 |
                       (uint32_t)((sum[3 * k + 2] + n / 2) / n);
        cell[k] = (int)cells.size();
        cells.push_back(ClipColour{0, rgb, (uint32_t)n, false, 0});
    }
    return cells;
}

}  // namespace

int Clip_Quantise(ClipColour* colours, int n, int size, uint32_t* palette, int first) {
    int used = 0;
    std::vector<ClipColour*> rest;
    for (int i = 0; i < n; i++) {
        colours[i].rgb = Capture_Rgb(colours[i].pixel);
        if (colours[i].steady && used < size / 2) {
            palette[used] = colours[i].rgb;
            colours[i].index = (uint8_t)(first + used++);
        } else {
            rest.push_back(&colours[i]);
        }
    }
    if (rest.empty()) return used;

    std::vector<int> cell(4096, 0);
    std::vector<ClipColour> cells = GatherCells(rest, cell);
    std::vector<ClipColour*> list;
    for (ClipColour& c : cells) list.push_back(&c);
    std::vector<Box> boxes = {Measure(list.data(), 0, (int)list.size())};
    while (used + (int)boxes.size() < size) {
        auto widest = std::max_element(boxes.begin(), boxes.end(),
                                       [](const Box& a, const Box& b) { return a.range < b.range; });
        if (widest->range == 0) break;
        Box box = *widest;
        int split = SplitPoint(list.data(), box);
        *widest = Measure(list.data(), box.begin, split);
        boxes.push_back(Measure(list.data(), split, box.end));
    }
    for (const Box& box : boxes) {
        palette[used] = Average(list.data(), box);
        for (int i = box.begin; i < box.end; i++) list[i]->index = (uint8_t)(first + used);
        used++;
    }
    for (ClipColour* c : rest) c->index = cells[(size_t)cell[Cell(c->rgb)]].index;
    return used;
}
