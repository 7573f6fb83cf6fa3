// Stroke recognizer. While the stylus is down the stroke is recorded as a chain of
// touching pixels; when it is lifted the stroke is reduced to 17 samples, described by
// 15 direction codes and matched against the templates, nearest first.
#include "ZBlib.h"

ZB_StylusPoint ZB_StylusPos[ZB_RECOMAXPOS];
ZB_RecoCounts ZB_Reco;
char ZB_RecoShape[16];
ZB_RecoStroke ZB_RecoInfo;
uint8_t ZB_UseGraffiti = 1;
uint8_t ZB_CustomReco = 0;
ZB_RecoTemplate ZB_CustomShape[ZB_RECOMAXSHAPES];

// The built-in letters, each one stroke; codes describe the direction from a later
// point back to an earlier one. The two empty templates take part in matching too.
const ZB_RecoTemplate ZB_Graffiti[ZB_RECONGRAFFITI] = {
    {' ', "AAAAAAAAAAAAAAA"}, {'a', "FGGGGGFB;:;;;;;"}, {'b', "JJJJJIGC>:8=<62"},
    {'c', "01234689;<>?@BC"}, {'d', "=995KJIFB?=;853"}, {'e', "1236;>@136;=?@A"},
    {'f', "121111399998779"}, {'g', "235689;=@CFIJEA"}, {'h', "8999999;HFEA><:"},
    {'i', "999999999999999"}, {'j', "999999998653100"}, {'k', "654320NIDCA?==="},
    {'l', "999999988<AA@@@"}, {'m', "HGGEA<;EFDA=;99"}, {'n', "HHHIE<;;;<GIHHH"},
    {'o', "4689;<?BDFHKMO0"}, {'p', "<KJIIIHGEB>;853"}, {'q', "4679<?CDFHKMJBA"},
    {'r', "999IIIIGC?:53<="}, {'s', "0235:>?>>;73100"}, {'t', "AAAA@@@;8999999"},
    {'u', "899:;<>ACEGHHIH"}, {'v', ";;:::::?FGGHHGF"}, {'w', "::;=BA<<@CDEFGH"},
    {'x', ";;;;;;;;;;;;;;;"}, {'y', ">;=AFF899974OIF"}, {'z', ">A@@>843348?@AA"},
    {'.', "LLLLLLLLLLLLLLL"}, {0, {}}, {0, {}},
};

#define ZB_RECO_NOMATCH 65000

// Appends a point unless it repeats the last one or the list is full.
static void zb_recoappend(int16_t x, int16_t y) {
    int32_t n = ZB_Reco.count;
    if (n >= ZB_RECOMAXPOS) return;
    if (n > 0 && ZB_StylusPos[n - 1].x == x && ZB_StylusPos[n - 1].y == y) return;
    ZB_StylusPos[n] = {x, y};
    ZB_Reco.count = n + 1;
}

// The pixel line from (xa, ya) to (xb, yb): every pixel after the start, end included.
static void zb_recoline(int32_t xa, int32_t ya, int32_t xb, int32_t yb) {
    int32_t dx = xb > xa ? xb - xa : xa - xb;
    int32_t dy = yb > ya ? yb - ya : ya - yb;
    int32_t sx = xb >= xa ? 1 : -1, sy = yb >= ya ? 1 : -1;
    int32_t x = xa, y = ya;
    if (dx < dy) {
        int32_t err = dy >> 1;
        for (int32_t i = 0; i < dy; i++) {
            y += sy;
            err += dx;
            if (err >= dy) {
                err -= dy;
                x += sx;
            }
            zb_recoappend((int16_t)x, (int16_t)y);
        }
    } else if (dx > 0) {
        int32_t err = dx >> 1;
        for (int32_t i = 0; i < dx; i++) {
            x += sx;
            err += dy;
            if (err >= dx) {
                err -= dx;
                y += sy;
            }
            zb_recoappend((int16_t)x, (int16_t)y);
        }
    }
}

void ZB_AddStylusPos(int16_t x, int16_t y) { zb_recoappend(x, y); }

void ZB_StylusLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    zb_recoappend(x1, y1);
    zb_recoline(x1, y1, x2, y2);
}

int8_t ZB_CheckLetter() {
    if (Stylus.newpress) {
        ZB_Reco.count = 1;
        ZB_StylusPos[0] = {Stylus.x, Stylus.y};
        ZB_Reco.prev = ZB_Reco.prev2 = 0;
        ZB_RecoInfo.minx = ZB_RecoInfo.maxx = ZB_RecoInfo.startx = Stylus.x;
        ZB_RecoInfo.miny = ZB_RecoInfo.maxy = ZB_RecoInfo.starty = Stylus.y;
    } else if (Stylus.held && ZB_Reco.count >= 1 && ZB_Reco.count <= ZB_RECOMAXPOS - 2) {
        // A stroke begins only with a press: without a first point there is nothing
        // to draw the line from.
        const ZB_StylusPoint& last = ZB_StylusPos[ZB_Reco.count - 1];
        zb_recoline(last.x, last.y, Stylus.x, Stylus.y);
    }
    if (Stylus.released) {
        // The last frame the stylus was down is dropped: its points are often the pen
        // sliding off as it lifts.
        ZB_Reco.count = ZB_Reco.prev2;
        return ZB_Reco.count >= 1 ? ZB_AnalyzeShape() : 0;
    }
    ZB_Reco.prev2 = ZB_Reco.prev;
    ZB_Reco.prev = ZB_Reco.count;
    return 0;
}

// The difference of two codes as a turn of at most half a circle: 0..16.
static int32_t zb_recocodediff(char a, char b) {
    int32_t v = ((int32_t)(uint8_t)a - (int32_t)(uint8_t)b) & 31;
    if (v >= 16) v -= 32;
    return v < 0 ? -v : v;
}

static int32_t zb_recodistance(const char* codes) {
    int32_t d = 0;
    for (int k = 0; k < 15; k++) d += zb_recocodediff(ZB_RecoShape[k], codes[k]);
    return d;
}

// Keeps the template if it is strictly nearer: ties go to the earlier one.
static void zb_recotry(const ZB_RecoTemplate* t, int32_t* best, char* letter) {
    int32_t d = zb_recodistance(t->codes);
    if (d < *best) {
        *best = d;
        *letter = t->letter;
    }
}

int8_t ZB_AnalyzeShape() {
    int32_t n = ZB_Reco.count;
    if (n > ZB_RECOMAXPOS) n = ZB_RECOMAXPOS;
    ZB_RecoStroke* info = &ZB_RecoInfo;
    if (n < 1) {
        // No stroke: nothing to sample, nothing matches.
        info->npoints = 0;
        info->distance = ZB_RECO_NOMATCH;
        info->letter = 0;
        ZB_RecoShape[0] = 0;
        return 0;
    }

    ZB_StylusPoint P[17];
    for (int k = 0; k < 16; k++) P[k] = ZB_StylusPos[k * n / 16];
    P[16] = ZB_StylusPos[n - 1];

    for (const ZB_StylusPoint& p : P) {
        if (p.x < info->minx) info->minx = p.x;
        if (p.x > info->maxx) info->maxx = p.x;
        if (p.y < info->miny) info->miny = p.y;
        if (p.y > info->maxy) info->maxy = p.y;
    }
    info->npoints = n;
    info->endx = P[16].x;
    info->endy = P[16].y;
    info->angle = (int16_t)ZB_GetAngle(P[0].x, P[0].y, P[16].x, P[16].y);
    if (info->minx > 1) info->minx -= 2;
    if (info->maxx < 254) info->maxx += 2;
    if (info->miny > 1) info->miny -= 2;
    if (info->maxy < 190) info->maxy += 2;

    for (int k = 0; k < 15; k++) {
        int a = ZB_GetAngle(P[k + 2].x, P[k + 2].y, P[k].x, P[k].y);
        ZB_RecoShape[k] = (char)('0' + ((a + 16) & 511) / 16);
    }
    ZB_RecoShape[15] = 0;

    int32_t best = ZB_RECO_NOMATCH;
    char letter = 0;
    if (ZB_UseGraffiti)
        for (const ZB_RecoTemplate& t : ZB_Graffiti) zb_recotry(&t, &best, &letter);
    for (int i = 0; i < ZB_CustomReco; i++) zb_recotry(&ZB_CustomShape[i], &best, &letter);
    info->distance = best;
    info->letter = letter;
    return (int8_t)letter;
}

int ZB_RecoAddShape(char letter, const char* codes) {
    // The count is 8-bit: a 256th template would wrap it to 0 and silently drop all.
    if (!codes || ZB_CustomReco == 255) return 0;
    for (int k = 0; k < 15; k++)
        if (!codes[k]) return 0;  // fewer than 15 codes: not a template
    ZB_RecoTemplate* t = &ZB_CustomShape[ZB_CustomReco];
    t->letter = letter;
    for (int k = 0; k < 15; k++) {
        char c = codes[k];
        t->codes[k] = c >= 'a' && c <= 'z' ? (char)(c - 32) : c;
    }
    t->codes[15] = 0;
    ZB_CustomReco++;
    return 1;
}

void ZB_ResetRecoSys() {
    ZB_CustomReco = 0;
    ZB_UseGraffiti = 1;
}

void ZB_UseZBGraffiti(uint8_t flag) { ZB_UseGraffiti = flag ? 1 : 0; }
