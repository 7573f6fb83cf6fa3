// The scene file's second version: the head of the first (version word, miniature,
// gravity) with the object and joint counts and a tag, then one record per object
// and per joint, each naming its kind and its length (docs/scene-format.md). Written
// only for scenes the first version cannot hold, so every older scene keeps its bytes.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Polygon_Geometry.h"
#include "SaveBytes.h"
#include "app.h"

// Record kinds in the file.
enum {
    // These numbers are stored in files, so renumbering one would make existing scenes unreadable.
    REC_BOX = 1,
    REC_CIRCLE = 2,
    REC_POLYGON = 3,
    // PutJoint and GetJoint convert by adding or subtracting REC_PIN, so the joint records must
    // stay in the same order as the JOINT_ values, without gaps.
    REC_PIN = 16,
    REC_ROD = 17,
    REC_SPRING = 18,
    REC_ROPE = 19,
    REC_WELD = 20,
};

// Four single bytes and six 4-byte floats: 4 + 24 = 28.
static const int32_t OBJECT_HEAD = 28;  // dynamic, material, flags, 0, x, y, angle, vx, vy, vangle
// Two 16-bit object indices and one anchor of two floats: 2 + 2 + 8 = 12.
static const int32_t JOINT_HEAD = 12;   // object1, object2, anchor1

// The only flag bit in use; GetObject refuses a record with any other bit set.
static const uint8_t FLAG_TRACED = 1;

// ---------------------------------------------------------------------------------
// What needs the second version
// ---------------------------------------------------------------------------------

static bool BoxNeeds2(const box_savetype& b) {
    return b.kind == KIND_POLYGON || b.material != SAVE_WOOD || b.traced != 0;
}

// Relies on the order of the JOINT_ values: every kind numbered above the rod needs version 2, and
// so does a pin once its motor is set.
static bool JointNeeds2(const joint_savetype& j) {
    return j.kind > JOINT_ROD || (j.kind == JOINT_PIN && j.motor != 0);
}

// Returns 2 at the first record that needs it. Objects are counted from 1 because entry 0, the
// anchor, is not written as a record.
uint16_t Save_VersionFor(int32_t nbox, const box_savetype* boxdata, int32_t njoint, const joint_savetype* jointdata) {
    for (int32_t i = 1; i < nbox; i++)
        if (BoxNeeds2(boxdata[i])) return 2;
    for (int32_t k = 0; k < njoint; k++)
        if (JointNeeds2(jointdata[k])) return 2;
    return 1;
}

// ---------------------------------------------------------------------------------
// Record lengths
// ---------------------------------------------------------------------------------

static int32_t ObjectLength(const box_savetype& b) {
    if (b.kind == KIND_BOX) return OBJECT_HEAD + 8;
    // Four bytes hold the vertex count and three zeros, then each vertex takes two 16-bit
    // coordinates. A triangle gives 28 + 4 + 12 = 44 bytes.
    if (b.kind == KIND_POLYGON) return OBJECT_HEAD + 4 + 4 * b.nvertex;
    return OBJECT_HEAD + 4;
}

// Used for writing and reading alike, so a change here alters which files GetJoint accepts. The
// default length also serves an unknown kind, which PutJoint writes as a rod.
static int32_t JointLength(uint8_t kind) {
    switch (kind) {
    case JOINT_PIN: return JOINT_HEAD + 4;
    case JOINT_SPRING: return JOINT_HEAD + 20;
    case JOINT_ROPE: return JOINT_HEAD + 12;
    case JOINT_WELD: return JOINT_HEAD + 4;
    default: return JOINT_HEAD + 8;  // a rod
    }
}

// Must agree byte for byte with what Save_Encode2 writes, since that function has no size argument
// and checks no bounds. Both get their record lengths from ObjectLength and JointLength.
size_t Save_FileSize2(const save_type* s) {
    size_t size = SAVE_HEAD2;
    for (int32_t i = 1; i < s->nbox; i++) size += SAVE_RECORDHEAD + (size_t)ObjectLength(s->boxdata[i]);
    for (int32_t k = 0; k < s->njoint; k++) size += SAVE_RECORDHEAD + (size_t)JointLength(s->jointdata[k].kind);
    return size;
}

// ---------------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------------

static uint8_t* PutObject(uint8_t* p, const box_savetype& b) {
    int32_t length = ObjectLength(b);
    uint16_t kind = (uint16_t)(b.kind == KIND_BOX ? REC_BOX : b.kind == KIND_POLYGON ? REC_POLYGON : REC_CIRCLE);
    Put16(p, kind);
    Put16(p + 2, (uint16_t)length);
    uint8_t* q = p + SAVE_RECORDHEAD;
    // Clears the filler bytes too: GetObject refuses a record whose reserved bytes are not 0.
    memset(q, 0, (size_t)length);
    q[0] = b.dynamic;
    q[1] = b.material;
    q[2] = b.traced ? FLAG_TRACED : 0;
    const float head[6] = {b.x, b.y, b.angle, b.vx, b.vy, b.vangle};
    for (int k = 0; k < 6; k++) PutFloat(q + 4 + 4 * k, head[k]);
    q += OBJECT_HEAD;
    if (kind == REC_BOX) {
        PutFloat(q, b.w);
        PutFloat(q + 4, b.h);
    } else if (kind == REC_CIRCLE) {
        PutFloat(q, b.w);
    } else {
        q[0] = b.nvertex;
        for (int32_t k = 0; k < b.nvertex; k++) {
            // The cast keeps the bits of a negative coordinate: -3 is stored as 65533, and
            // GetObject's cast to int16_t turns it back into -3.
            Put16(q + 4 + 4 * k, (uint16_t)b.vertex[k].x);
            Put16(q + 6 + 4 * k, (uint16_t)b.vertex[k].y);
        }
    }
    return p + SAVE_RECORDHEAD + length;
}

static uint8_t* PutJoint(uint8_t* p, const joint_savetype& j) {
    int32_t length = JointLength(j.kind);
    // Falls back to the rod just as JointLength's default does, so the fields written below fit
    // the length already chosen.
    uint8_t kind = j.kind <= JOINT_WELD ? j.kind : (uint8_t)JOINT_ROD;
    Put16(p, (uint16_t)(REC_PIN + kind));
    Put16(p + 2, (uint16_t)length);
    uint8_t* q = p + SAVE_RECORDHEAD;
    memset(q, 0, (size_t)length);
    Put16(q, (uint16_t)j.object1);
    Put16(q + 2, (uint16_t)j.object2);
    PutFloat(q + 4, j.anchor1.x);
    PutFloat(q + 8, j.anchor1.y);
    q += JOINT_HEAD;
    if (kind == JOINT_PIN) {
        q[0] = (uint8_t)j.motor;
    } else if (kind == JOINT_WELD) {
        PutFloat(q, j.refangle);
    } else {
        PutFloat(q, j.anchor2.x);
        PutFloat(q + 4, j.anchor2.y);
        if (kind == JOINT_SPRING) {
            PutFloat(q + 8, j.length);
            PutFloat(q + 12, j.stiffness);
            PutFloat(q + 16, j.damping);
        } else if (kind == JOINT_ROPE) {
            PutFloat(q + 8, j.length);
        }
    }
    return p + SAVE_RECORDHEAD + length;
}

// Fills the image front to back; each Put function returns the position after its record, where
// the next one starts. The counts go in the head because the reader uses them to tell where
// objects end and joints begin.
void Save_Encode2(const save_type* s, uint8_t* out) {
    Put16(out, 2);
    // 1800 pixels of two bytes fill offsets 2 to 3601, which is why gravity follows at 3602.
    for (int k = 0; k < SAVE_MINIPIXELS; k++) Put16(out + 2 + 2 * k, s->mini[k]);
    Put16(out + 3602, (uint16_t)s->gravitysetting);
    Put16(out + 3604, s->nbox);
    Put16(out + 3606, s->njoint);
    memcpy(out + 3608, SAVE_TAG2, 4);
    uint8_t* p = out + SAVE_HEAD2;
    for (int32_t i = 1; i < s->nbox; i++) p = PutObject(p, s->boxdata[i]);
    for (int32_t k = 0; k < s->njoint; k++) p = PutJoint(p, s->jointdata[k]);
}

// ---------------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------------

// The length a record of this object kind has: a polygon's depends on its vertex
// count, which follows the common fields (the record has them once it is longer).
static int32_t ObjectLengthOf(uint16_t kind, const uint8_t* q, int32_t length) {
    if (kind == REC_BOX) return OBJECT_HEAD + 8;
    if (kind == REC_CIRCLE) return OBJECT_HEAD + 4;
    // The vertex count may be read only if the record reaches it. The -1 matches no real length,
    // so GetObject refuses the shorter record.
    if (length < OBJECT_HEAD + 4) return -1;
    return OBJECT_HEAD + 4 + 4 * q[OBJECT_HEAD];
}

// An object record's fields; false for a wrong length, a field out of range or a
// byte that must be 0.
static bool GetObject(uint16_t kind, const uint8_t* q, int32_t length, box_savetype* b) {
    *b = {};
    // Comes before any field is read, as the fixed offsets below are within the record only when
    // its length is exact.
    if (length != ObjectLengthOf(kind, q, length)) return false;
    if (q[0] > 1 || q[1] >= SAVE_NMATERIALS || (q[2] & ~FLAG_TRACED) != 0 || q[3] != 0) return false;
    b->dynamic = q[0];
    b->material = q[1];
    b->traced = q[2] & FLAG_TRACED;
    b->x = GetFloat(q + 4);
    b->y = GetFloat(q + 8);
    b->angle = GetFloat(q + 12);
    b->vx = GetFloat(q + 16);
    b->vy = GetFloat(q + 20);
    b->vangle = GetFloat(q + 24);
    q += OBJECT_HEAD;
    if (kind == REC_BOX) {
        b->kind = KIND_BOX;
        b->w = GetFloat(q);
        b->h = GetFloat(q + 4);
        // Also false when a size is NaN, since every comparison with NaN fails.
        return b->w >= 1.0f && b->h >= 1.0f;  // what the creator makes of anything smaller
    }
    if (kind == REC_CIRCLE) {
        b->kind = KIND_CIRCLE;
        b->w = GetFloat(q);
        return b->w >= 2.0f;
    }
    b->kind = KIND_POLYGON;
    b->nvertex = q[0];
    // The count must be checked before the loop, which would otherwise write past the vertex
    // array.
    if (q[1] || q[2] || q[3] || b->nvertex > SAVE_MAXVERTICES) return false;
    // A polygon record stores no size, so it is derived from the vertices: (-30, 10), (20, -12)
    // and (5, 8) give w = 30 and h = 12.
    int32_t wmax = 0, hmax = 0;
    for (int32_t k = 0; k < b->nvertex; k++) {
        b->vertex[k].x = (int16_t)Get16(q + 4 + 4 * k);
        b->vertex[k].y = (int16_t)Get16(q + 6 + 4 * k);
        wmax = std::max<int32_t>(wmax, std::abs(b->vertex[k].x));
        hmax = std::max<int32_t>(hmax, std::abs(b->vertex[k].y));
    }
    // The half extents, as the live polygon has them.
    b->w = (float)wmax;
    b->h = (float)hmax;
    return true;
}

static bool GetJoint(uint16_t kind, const uint8_t* q, int32_t length, joint_savetype* j) {
    *j = {};
    // Loadv2 has already passed the kind through IsJointKind, so this cannot go below 0: a rope's
    // 19 becomes 3.
    j->kind = (uint8_t)(kind - REC_PIN);
    if (length != JointLength(j->kind)) return false;
    j->object1 = (int16_t)Get16(q);
    j->object2 = (int16_t)Get16(q + 2);
    j->anchor1.Set(GetFloat(q + 4), GetFloat(q + 8));
    q += JOINT_HEAD;
    if (j->kind == JOINT_PIN) {
        j->motor = (int8_t)q[0];
        return q[1] == 0 && q[2] == 0 && q[3] == 0;
    }
    if (j->kind == JOINT_WELD) {
        j->refangle = GetFloat(q);
        return true;
    }
    j->anchor2.Set(GetFloat(q), GetFloat(q + 4));
    if (j->kind == JOINT_SPRING) {
        j->length = GetFloat(q + 8);
        j->stiffness = GetFloat(q + 12);
        j->damping = GetFloat(q + 16);
    } else if (j->kind == JOINT_ROPE) {
        j->length = GetFloat(q + 8);
    }
    return true;
}

// The next record: its kind, its length and its bytes, or false past the image's end.
static bool TakeRecord(fat_reader* r, uint16_t* kind, int32_t* length, const uint8_t** bytes) {
    *kind = Take16(r);
    *length = Take16(r);
    *bytes = Take(r, (size_t)*length);
    // One test covers all three reads, because a failed Take leaves ok false and makes each later
    // one fail too.
    return r->ok;
}

// GetObject treats whatever is neither box nor circle as a polygon, so Loadv2 has to ask this
// first.
static bool IsObjectKind(uint16_t kind) { return kind == REC_BOX || kind == REC_CIRCLE || kind == REC_POLYGON; }
static bool IsJointKind(uint16_t kind) { return kind >= REC_PIN && kind <= REC_WELD; }

// Decodes into a local scene and copies it to *out only when everything has passed, so a refused
// image leaves *out untouched. Returns 1 on success, 0 otherwise.
int Loadv2(const uint8_t* data, size_t size, save_type* out) {
    fat_reader r = {data, size, true};
    save_type s = {};
    Save_TakeMini(&r, s.mini);
    s.gravitysetting = (int16_t)Take16(&r);
    uint16_t nbox = Take16(&r), njoint = Take16(&r);
    const uint8_t* tag = Take(&r, 4);
    // r.ok is tested first because tag is null after a short read. The counts are limited before
    // they size an allocation; nbox includes the anchor, so it is at least 1.
    if (!r.ok || memcmp(tag, SAVE_TAG2, 4) != 0 || nbox < 1 || nbox > MAX_BOXES || njoint > MAX_JOINTS) return 0;

    box_savetype* boxdata;
    joint_savetype* jointdata;
    if (!Save_AllocRecords(nbox, njoint, &boxdata, &jointdata)) return 0;
    bool ok = true;
    uint16_t kind;
    int32_t length;
    const uint8_t* bytes;
    // The objects come first, in list order after the anchor, then the joints.
    for (int32_t i = 1; i < nbox && ok; i++)
        ok = TakeRecord(&r, &kind, &length, &bytes) && IsObjectKind(kind) && GetObject(kind, bytes, length, &boxdata[i]);
    for (int32_t k = 0; k < njoint && ok; k++)
        ok = TakeRecord(&r, &kind, &length, &bytes) && IsJointKind(kind) && GetJoint(kind, bytes, length, &jointdata[k]);
    // Bytes left after the last record make the image invalid. Save_CheckScene runs only once
    // every record has been decoded.
    ok = ok && r.left == 0 && Save_CheckScene(nbox, boxdata, njoint, jointdata);
    if (!ok) {
        free(boxdata);
        free(jointdata);
        return 0;
    }
    s.version = 2;
    s.nbox = nbox;
    // From here the two arrays belong to the caller's scene, to be released with Save_Free.
    s.boxdata = boxdata;
    s.njoint = njoint;
    s.jointdata = jointdata;
    *out = s;
    return 1;
}
