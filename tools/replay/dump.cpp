// What a replay dumps: the scene state as text.
#include "app.h"
#include "replay.h"

// A row without a Box2D joint is shown as "none", with its anchors zero.
static const joint_kind* KindOf(const joint_type& joint) {
    return joint.joint ? Joint_Kind(joint.kind) : nullptr;
}

void Replay_WriteDump(FILE* out, int64_t frame) {
    const box2d_stuff_type& s = Box2D_Stuff;
    fprintf(out, "frame %lld\n", (long long)frame);
    fprintf(out, "state %d %d %d %d %d %d %d\n", s.playing, s.tool, s.gravitysetting, s.owner, s.newdynamic,
            s.centrejoints, menu_shown);
    if (time_speed != TIME_NORMAL) fprintf(out, "speed %s\n", Time_SpeedName(time_speed));

    fprintf(out, "objects %d\n", nboxes);
    for (int32_t p = 0; p < nboxes; p++) {
        const box_type& b = boxes[boxindex[p]];
        fprintf(out, "obj %d %d %d %d %d %d %d %d %d %d %d", p, boxindex[p], b.state, b.kind, b.dynamic, b.x,
                b.y, b.w, b.h, b.angle, b.jointcount);
        // What wood objects without a trail never have, at the end of the line.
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
        fprintf(out, "joint %d %s %d %d %d %d %d %d %d\n", r, kind ? kind->name : "none", j.obj1, j.obj2, j.id,
                MetresToPixels(a.x), MetresToPixels(a.y), MetresToPixels(b.x), MetresToPixels(b.y));
    }

    fprintf(out, "undo %d %d\n", undo.pos, undo.top);
}
