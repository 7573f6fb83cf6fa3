// The scene as text, for scripts and tests: the dump of its state (tumble-replay's
// `dump`, the page's Web_Dump) and the census of what it holds (`census`).
#include <cstring>

#include "app.h"

// A row without a Box2D joint is shown as "none", with its anchors zero.
static const joint_kind* KindOf(const joint_type& joint) {
    return joint.joint ? Joint_Kind(joint.kind) : nullptr;
}

void Dump_Write(FILE* out, int64_t frame) {
    const box2d_stuff_type& s = Box2D_Stuff;
    fprintf(out, "frame %lld\n", (long long)frame);
    fprintf(out, "state %d %d %d %d %d %d %d\n", s.playing, s.tool, s.gravitysetting, s.owner, s.newdynamic,
            s.centrejoints, menu_shown);
    if (time_speed != TIME_NORMAL) fprintf(out, "speed %s\n", Time_SpeedName(time_speed));

    fprintf(out, "objects %d\n", nboxes);
    for (int32_t p = 0; p < nboxes; p++) {
        const box_type& b = boxes[boxindex[p]];
        fprintf(out, "obj %d %d %d %d %d %d %d %d %d %d %d", p, boxindex[p], b.state, b.kind, b.dynamic, b.x, b.y,
                b.w, b.h, b.angle, b.jointcount);
        // A polygon's outline follows: its vertex count, then each vertex from the centre.
        if (b.kind == KIND_POLYGON) {
            fprintf(out, " %d", b.nvertex);
            for (int32_t k = 0; k < b.nvertex; k++) fprintf(out, " %d %d", b.vertex[k].x, b.vertex[k].y);
        }
        // What wood objects without a trail never have.
        if (b.material != SAVE_WOOD && b.material < SAVE_NMATERIALS) fprintf(out, " %s", materials[b.material].name);
        if (b.traced) fprintf(out, " traced");
        fputc('\n', out);
    }

    fprintf(out, "joints %d\n", njoints);
    for (int r = 0; r < njoints; r++) {
        const joint_type& j = joints[r];
        const joint_kind* kind = KindOf(j);
        b2Vec2 a(0.0f, 0.0f), b(0.0f, 0.0f);  // a pin has no second anchor
        if (kind) kind->anchors(j, &a, &b);
        fprintf(out, "joint %d %s %d %d %d %d %d %d %d", r, kind ? kind->name : "none", j.obj1, j.obj2, j.id,
                MetresToPixels(a.x), MetresToPixels(a.y), MetresToPixels(b.x), MetresToPixels(b.y));
        // A kind's own fields follow: a motor's setting, a spring's or a rope's length.
        if (kind && kind->dump) kind->dump(j, out);
        fputc('\n', out);
    }

    fprintf(out, "undo %d %d\n", undo.pos, undo.top);
}

void Dump_Census(FILE* out) {
    int32_t objects[KIND_COUNT] = {};
    for (int32_t p = 1; p < nboxes; p++) {  // position 0 is the anchor
        const box_type& object = boxes[boxindex[p]];
        if (object.state == 1 && object.kind < KIND_COUNT) objects[object.kind]++;
    }
    for (int32_t k = 0; k < KIND_COUNT; k++)
        if (objects[k] > 0) fprintf(out, "%s %d\n", object_kinds[k]->name, objects[k]);

    // Joints by the name each counts under, in the order the names first appear in
    // the kind table (a motor right after the pins).
    static const char* const names[] = {"pin", "motor", "rod", "spring", "rope", "weld"};
    const int32_t nnames = (int32_t)(sizeof names / sizeof names[0]);
    int32_t joined[nnames] = {};
    for (int r = 0; r < njoints; r++) {
        const joint_type& j = joints[r];
        const joint_kind* kind = Joint_Kind(j.kind);
        if (j.state != 1 || !kind) continue;
        const char* name = kind->census ? kind->census(j) : kind->name;
        for (int32_t k = 0; k < nnames; k++)
            if (strcmp(names[k], name) == 0) joined[k]++;
    }
    for (int32_t k = 0; k < nnames; k++)
        if (joined[k] > 0) fprintf(out, "%s %d\n", names[k], joined[k]);

    // Objects by material, once one of them is not wood (a wood scene counts as ever).
    int32_t made[SAVE_NMATERIALS] = {};
    for (int32_t p = 1; p < nboxes; p++) {
        const box_type& object = boxes[boxindex[p]];
        if (object.state == 1 && object.material < SAVE_NMATERIALS) made[object.material]++;
    }
    if (made[SAVE_RUBBER] + made[SAVE_ICE] + made[SAVE_METAL] == 0) return;
    for (int32_t m = 0; m < SAVE_NMATERIALS; m++)
        if (made[m] > 0) fprintf(out, "%s %d\n", materials[m].name, made[m]);
}
