// Scene records and scene files: capture of the live scene into flat records, its
// rebuilding from them, the two file versions, safe saving and the directory listing.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app.h"
#include "platform.h"
#include "SaveBytes.h"

save_type save;
// The listing's rows: the first SAVE_NFILES always there, more made when a folder
// holds more names; every row past the listed names is empty.
static char first_rows[SAVE_NFILES][SAVE_NAMELEN];
static std::vector<std::array<char, SAVE_NAMELEN>> more_rows;
char (*filenames)[SAVE_NAMELEN] = first_rows;
uint16_t nfiles;
char tempfilename[SAVE_PATHLEN];
char tempfilename2[SAVE_PATHLEN];
uint16_t miniview[SAVE_MINIPIXELS];

// Limits of what a scene may hold: positions keep the 16-bit pixel fields meaningful,
// sizes are the creators' largest, and speeds lie far beyond what one step can move
// (Box2D moves a body at most 2 m a step), so nothing here breaks the physics.
static const float MAX_SCENE_POSITION = PHY_MAX_POSITION;  // pixels
static const float MAX_SCENE_ANCHOR = PHY_MAX_POSITION / (float)PIXELS_PER_METRE;  // metres
static const float MAX_SCENE_ANGLE = PHY_MAX_ANGLE;  // radians: whatever a live body may hold
static const float MAX_SCENE_SPEED = 10000.0f;     // m/s and rad/s
static const float MAX_SCENE_LENGTH = 2.0f * MAX_SCENE_ANCHOR;  // metres: across the whole field
static const float MAX_SCENE_STIFFNESS = 1.0e7f;   // N/m and N s/m

// ---------------------------------------------------------------------------------
// The file layer
// ---------------------------------------------------------------------------------

// Reading never blocks: a fifo or a device that took a scene's name is refused at once.
static int SysOpen(const char* path, int mode) {
    if (mode == 0) return ZB_OpenRegular(path);
    return open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
}

static long SysRead(int fd, void* buf, size_t n) { return (long)read(fd, buf, n); }
static long SysWrite(int fd, const void* buf, size_t n) { return (long)write(fd, buf, n); }
static int SysSync(int fd) { return fsync(fd); }
static int SysClose(int fd) { return close(fd); }
static int SysRemove(const char* path) { return unlink(path); }

// Without replacing: renameat2 where the file system has it, else a hard link (which
// fails when the target exists) followed by removing the old name. Where the C library
// has no renameat2 (a web page's), the file system has no hard links either, and it
// belongs to this program alone: nothing can make the target between the look and the
// rename.
static int SysRename(const char* from, const char* to, int noreplace) {
    if (!noreplace) return rename(from, to);
#ifdef RENAME_NOREPLACE
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    if (link(from, to) != 0) return -1;
    unlink(from);
    return 0;
#else
    if (access(to, F_OK) == 0) {
        errno = EEXIST;
        return -1;
    }
    return rename(from, to);
#endif
}

const fat_fileops fat_systemfiles = {SysOpen, SysRead, SysWrite, SysSync, SysClose, SysRename, SysRemove};
fat_fileops fat_files = fat_systemfiles;

void* (*save_alloc)(size_t count, size_t size) = calloc;

// ---------------------------------------------------------------------------------
// Records as bytes
// ---------------------------------------------------------------------------------

void Save_PutBox(uint8_t out[SAVE_BOXSIZE], const box_savetype& box) {
    memset(out, 0, SAVE_BOXSIZE);
    out[0] = box.kind;
    out[1] = box.dynamic;
    const float fields[8] = {box.x, box.y, box.w, box.h, box.angle, box.vx, box.vy, box.vangle};
    for (int k = 0; k < 8; k++) PutFloat(out + 4 + 4 * k, fields[k]);
}

box_savetype Save_GetBox(const uint8_t in[SAVE_BOXSIZE]) {
    box_savetype box = {};
    box.kind = in[0];
    box.dynamic = in[1];
    box.x = GetFloat(in + 4);
    box.y = GetFloat(in + 8);
    box.w = GetFloat(in + 12);
    box.h = GetFloat(in + 16);
    box.angle = GetFloat(in + 20);
    box.vx = GetFloat(in + 24);
    box.vy = GetFloat(in + 28);
    box.vangle = GetFloat(in + 32);
    return box;
}

// The old record: integer pixels and an angle in 512ths.
box_savetype Save_GetOldBox(const uint8_t in[SAVE_BOXSIZE]) {
    box_savetype box = Save_GetBox(in);
    box.x = (float)(int32_t)Get32(in + 4);
    box.y = (float)(int32_t)Get32(in + 8);
    box.w = (float)(int32_t)Get32(in + 12);
    box.h = (float)(int32_t)Get32(in + 16);
    box.angle = (float)(int32_t)Get32(in + 20) * PHY_ANGLE_TO_RADIANS;
    return box;
}

void Save_PutJoint(uint8_t out[SAVE_JOINTSIZE], const joint_savetype& joint) {
    memset(out, 0, SAVE_JOINTSIZE);
    out[0] = joint.kind;
    Put16(out + 2, (uint16_t)joint.object1);
    Put16(out + 4, (uint16_t)joint.object2);
    PutFloat(out + 8, joint.anchor1.x);
    PutFloat(out + 12, joint.anchor1.y);
    PutFloat(out + 16, joint.anchor2.x);
    PutFloat(out + 20, joint.anchor2.y);
}

joint_savetype Save_GetJoint(const uint8_t in[SAVE_JOINTSIZE]) {
    joint_savetype joint = {};
    joint.kind = in[0];
    joint.object1 = (int16_t)Get16(in + 2);
    joint.object2 = (int16_t)Get16(in + 4);
    joint.anchor1.Set(GetFloat(in + 8), GetFloat(in + 12));
    joint.anchor2.Set(GetFloat(in + 16), GetFloat(in + 20));
    return joint;
}

// ---------------------------------------------------------------------------------
// Capturing the live scene
// ---------------------------------------------------------------------------------

bool Save_AllocRecords(int32_t nbox, int32_t njoint, box_savetype** boxdata, joint_savetype** jointdata) {
    box_savetype* b = (box_savetype*)save_alloc((size_t)(nbox > 0 ? nbox : 1), sizeof(box_savetype));
    joint_savetype* j = njoint > 0 ? (joint_savetype*)save_alloc((size_t)njoint, sizeof(joint_savetype)) : nullptr;
    if (!b || (njoint > 0 && !j)) {
        free(b);
        free(j);
        return false;
    }
    *boxdata = b;
    *jointdata = j;
    return true;
}

bool Save_CaptureRecords(box_savetype** boxdata, joint_savetype** jointdata) {
    if (!Save_AllocRecords(nboxes, njoints, boxdata, jointdata)) return false;
    SaveBoxes(*boxdata);
    SaveJoints(*jointdata);
    return true;
}

void SaveBoxes(box_savetype* dest) {
    for (int32_t i = 1; i < nboxes; i++) {
        const box_type& object = boxes[boxindex[i]];
        const b2Body* body = object.body;
        box_savetype& r = dest[i];
        r.kind = object.kind;
        r.dynamic = object.dynamic;
        r.x = body->GetPosition().x * (float)PIXELS_PER_METRE;
        r.y = body->GetPosition().y * (float)PIXELS_PER_METRE;
        Obj_Kind(object.kind)->save(object, r);
        r.angle = body->GetAngle();
        r.vx = body->GetLinearVelocity().x;
        r.vy = body->GetLinearVelocity().y;
        r.vangle = body->GetAngularVelocity();
        r.material = object.material;
        r.traced = object.traced;
    }
}

void SaveJoints(joint_savetype* dest) {
    int16_t position[MAX_BOXES] = {};  // object index -> list position
    for (int32_t k = 0; k < nboxes; k++) position[boxindex[k]] = (int16_t)k;
    for (int j = 0; j < njoints; j++) {
        const joint_type& row = joints[j];
        joint_savetype& r = dest[j];
        r.kind = row.kind;
        r.object1 = position[row.obj1];
        r.object2 = position[row.obj2];
        const joint_kind* kind = Joint_Kind(row.kind);
        kind->anchors(row, &r.anchor1, &r.anchor2);
        if (kind->save) kind->save(row, r);
    }
}

// ---------------------------------------------------------------------------------
// Checking records
// ---------------------------------------------------------------------------------

static bool Within(float v, float limit) { return std::isfinite(v) && std::fabs(v) <= limit; }

bool Save_BoxIsSound(const box_savetype& b) {
    if (b.material >= SAVE_NMATERIALS || b.traced > 1) return false;
    bool h_ok = Obj_RecordKind(b.kind)->sound(b);
    return Within(b.x, MAX_SCENE_POSITION) && Within(b.y, MAX_SCENE_POSITION) && Within(b.w, PHY_MAX_HALFSIZE) &&
           h_ok && Within(b.angle, MAX_SCENE_ANGLE) && Within(b.vx, MAX_SCENE_SPEED) &&
           Within(b.vy, MAX_SCENE_SPEED) && Within(b.vangle, MAX_SCENE_SPEED);
}

// The values a joint of each kind uses; the others must be zero.
static bool JointParametersSound(const joint_savetype& j) {
    bool length = j.kind == JOINT_SPRING || j.kind == JOINT_ROPE;
    bool spring = j.kind == JOINT_SPRING;
    if (j.motor < -SAVE_MOTORSETTINGS || j.motor > SAVE_MOTORSETTINGS || (j.kind != JOINT_PIN && j.motor != 0))
        return false;
    if (length ? !(Within(j.length, MAX_SCENE_LENGTH) && j.length > 0.0f) : j.length != 0.0f) return false;
    if (spring ? !(Within(j.stiffness, MAX_SCENE_STIFFNESS) && j.stiffness >= 0.0f) : j.stiffness != 0.0f)
        return false;
    if (spring ? !(Within(j.damping, MAX_SCENE_STIFFNESS) && j.damping >= 0.0f) : j.damping != 0.0f) return false;
    return j.kind == JOINT_WELD ? Within(j.refangle, MAX_SCENE_ANGLE) : j.refangle == 0.0f;
}

bool Save_JointIsSound(const joint_savetype& j, int32_t nbox) {
    if (j.kind >= JOINT_KIND_COUNT) return false;
    if (j.object1 < 0 || j.object1 >= nbox || j.object2 < 0 || j.object2 >= nbox) return false;
    if (j.object1 == j.object2) return false;  // Box2D cannot join a body to itself
    if (!JointParametersSound(j)) return false;
    return Within(j.anchor1.x, MAX_SCENE_ANCHOR) && Within(j.anchor1.y, MAX_SCENE_ANCHOR) &&
           Within(j.anchor2.x, MAX_SCENE_ANCHOR) && Within(j.anchor2.y, MAX_SCENE_ANCHOR);
}

int Save_CheckScene(int32_t nbox, const box_savetype* boxdata, int32_t njoint, const joint_savetype* jointdata) {
    if (nbox < 0 || nbox > MAX_BOXES || njoint < 0 || njoint > MAX_JOINTS) return 0;
    if ((nbox > 1 && !boxdata) || (njoint > 0 && !jointdata)) return 0;
    for (int32_t i = 1; i < nbox; i++)
        if (!Save_BoxIsSound(boxdata[i])) return 0;
    for (int32_t k = 0; k < njoint; k++)
        if (!Save_JointIsSound(jointdata[k], nbox)) return 0;
    return 1;
}

// ---------------------------------------------------------------------------------
// Rebuilding the live scene
// ---------------------------------------------------------------------------------

void LoadBoxes(int16_t count, const box_savetype* src) {
    ClearAll();
    UpdateAll(0);  // the marked objects go, their joints with them
    b2World* world = Box2D_Stuff.world;
    for (int32_t i = 1; i < count; i++) {
        const box_savetype& r = src[i];
        int16_t index = Obj_RecordKind(r.kind)->create(world, r);
        if (index < 0) continue;  // checked records are never refused
        Phy_SetMaterial(index, r.material);
        Tracer_Set(index, r.traced);
        b2Body* body = boxes[index].body;
        body->SetTransform(b2Vec2(r.x / (float)PIXELS_PER_METRE, r.y / (float)PIXELS_PER_METRE), r.angle);
        body->SetLinearVelocity(b2Vec2(r.vx, r.vy));
        body->SetAngularVelocity(r.vangle);
    }
}

void LoadJoints(int16_t count, const joint_savetype* src) {
    for (int i = 0; i < 200; i++) freejoints[i] = (uint16_t)i;
    njoints = 0;
    b2World* world = Box2D_Stuff.world;
    for (int32_t k = 0; k < count; k++) {
        const joint_savetype& r = src[k];
        // Positions name objects of the rebuilt list; one that failed to appear is skipped.
        if (r.object1 >= nboxes || r.object2 >= nboxes || njoints >= MAX_JOINTS) continue;
        int16_t a = boxindex[r.object1], b = boxindex[r.object2];
        int row = njoints;
        joint_type& joint = joints[row];
        joint = {};
        joint.id = (int16_t)freejoints[njoints];
        joint.kind = Joint_RecordKind(r.kind);
        joint.motor = joint.kind == JOINT_PIN ? r.motor : 0;
        const joint_kind* kind = Joint_Kind(joint.kind);
        joint_anchors at = {r.anchor1, r.anchor2, false, joint.motor, r.length, r.stiffness, r.damping, r.refangle,
                            true};
        joint.joint = kind->build(world, boxes[a].body, boxes[b].body, at, row);
        int32_t s1 = 256 + 2 * joint.id;
        for (int32_t k = 0; k < kind->pins; k++) Gui_ShowPin(s1 + k, 0, 0);  // the next update places them
        joint.obj1 = a;
        joint.obj2 = b;
        joint.state = 1;
        njoints += 1;
        boxes[a].jointcount += 1;
        boxes[b].jointcount += 1;
    }
}

// Box2D keeps every new or moved proxy in a move buffer that only a step empties, and
// each destroyed proxy searches that buffer; restores one after another without a step
// (undo pressed again and again in a paused scene) would search ever longer buffers.
// A step of length 0 pairs the buffered proxies and empties the buffer. It solves
// nothing (no velocity, position or sleep timer changes at dt = 0); updating the new
// contacts can only wake bodies, and every body here but the static anchor was just
// created, so awake already. The next real step then finds the same contacts and
// manifolds it would have found itself.
void Save_PairRestoredBodies() {
    Box2D_Stuff.world->Step(0.0f, 1, 1);
}

int Save_RestoreScene(int16_t gravitysetting, int32_t nbox, const box_savetype* boxdata, int32_t njoint,
                      const joint_savetype* jointdata) {
    if (!Save_CheckScene(nbox, boxdata, njoint, jointdata)) return 0;
    LoadBoxes((int16_t)nbox, boxdata);
    if (njoint != 0) LoadJoints((int16_t)njoint, jointdata);
    Gui_SetGravity(gravitysetting);
    Save_PairRestoredBodies();
    return 1;
}

// ---------------------------------------------------------------------------------
// File images
// ---------------------------------------------------------------------------------

void Save_Free(save_type* s) {
    free(s->boxdata);
    free(s->jointdata);
    s->boxdata = nullptr;
    s->jointdata = nullptr;
}

size_t Save_FileSize(const save_type* s) {
    if (s->version == 2) return Save_FileSize2(s);
    return 3608 + (size_t)SAVE_BOXSIZE * s->nbox + (size_t)SAVE_JOINTSIZE * s->njoint;
}

void Save_Encode(const save_type* s, uint8_t* out) {
    if (s->version == 2) {
        Save_Encode2(s, out);
        return;
    }
    Put16(out, s->version);
    for (int k = 0; k < SAVE_MINIPIXELS; k++) Put16(out + 2 + 2 * k, s->mini[k]);
    Put16(out + 3602, (uint16_t)s->gravitysetting);
    Put16(out + 3604, s->nbox);
    uint8_t* p = out + 3606;
    for (int32_t i = 0; i < s->nbox; i++, p += SAVE_BOXSIZE) Save_PutBox(p, s->boxdata[i]);
    Put16(p, s->njoint);
    p += 2;
    for (int32_t k = 0; k < s->njoint; k++, p += SAVE_JOINTSIZE) Save_PutJoint(p, s->jointdata[k]);
}

// The part both versions share after the gravity field: N box records (in the given
// layout), M joint records, and nothing after them. Fills *out only when the image is
// complete and its records pass the check.
static int ReadRecords(fat_reader* r, bool old, save_type* out) {
    uint16_t nbox = Take16(r);
    if (!r->ok || nbox > MAX_BOXES) return 0;
    const uint8_t* boxbytes = Take(r, (size_t)SAVE_BOXSIZE * nbox);
    uint16_t njoint = Take16(r);
    if (!r->ok || njoint > MAX_JOINTS) return 0;
    const uint8_t* jointbytes = Take(r, (size_t)SAVE_JOINTSIZE * njoint);
    if (!r->ok || r->left != 0) return 0;  // short, or something after the last record

    box_savetype* boxdata;
    joint_savetype* jointdata;
    if (!Save_AllocRecords(nbox, njoint, &boxdata, &jointdata)) return 0;
    // The first versions know two kinds of each: any kind but 0 is a circle, a rod.
    for (int32_t i = 0; i < nbox; i++) {
        const uint8_t* b = boxbytes + (size_t)SAVE_BOXSIZE * i;
        boxdata[i] = old ? Save_GetOldBox(b) : Save_GetBox(b);
        if (i > 0) boxdata[i].kind = boxdata[i].kind != 0 ? KIND_CIRCLE : KIND_BOX;
    }
    for (int32_t k = 0; k < njoint; k++) {
        jointdata[k] = Save_GetJoint(jointbytes + (size_t)SAVE_JOINTSIZE * k);
        jointdata[k].kind = jointdata[k].kind != 0 ? JOINT_ROD : JOINT_PIN;
    }
    if (!Save_CheckScene(nbox, boxdata, njoint, jointdata)) {
        free(boxdata);
        free(jointdata);
        return 0;
    }
    out->nbox = nbox;
    out->boxdata = boxdata;
    out->njoint = njoint;
    out->jointdata = jointdata;
    return 1;
}

void Save_TakeMini(fat_reader* r, uint16_t* mini) {
    const uint8_t* p = Take(r, 2 * SAVE_MINIPIXELS);
    if (!p) return;
    for (int k = 0; k < SAVE_MINIPIXELS; k++) mini[k] = Get16(p + 2 * k);
}

// Both versions: the miniature, the gravity field (old files knew one gravity only,
// 50) and the records; out keeps its version.
static int LoadVersion(const uint8_t* data, size_t size, bool old, save_type* out) {
    fat_reader r = {data, size, true};
    save_type s = {};
    Save_TakeMini(&r, s.mini);
    s.gravitysetting = old ? 50 : (int16_t)Take16(&r);
    if (!ReadRecords(&r, old, &s)) return 0;
    s.version = out->version;
    *out = s;
    return 1;
}

int Loadv1(const uint8_t* data, size_t size, save_type* out) { return LoadVersion(data, size, false, out); }
int Loadv0(const uint8_t* data, size_t size, save_type* out) { return LoadVersion(data, size, true, out); }

int Save_Parse(const uint8_t* data, size_t size, save_type* out) {
    if (size < 2) return 0;
    save_type s = {};
    s.version = Get16(data);
    int ok = s.version == 2   ? Loadv2(data + 2, size - 2, &s)
             : s.version != 0 ? Loadv1(data + 2, size - 2, &s)
                              : Loadv0(data + 2, size - 2, &s);
    if (ok) *out = s;
    return ok;
}

// ---------------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------------

// A name of a file in ZB_Path: not empty, no directory part, not "." or "..".
static bool PlainName(const char* name) {
    return name && name[0] && !strchr(name, '/') && strcmp(name, ".") != 0 && strcmp(name, "..") != 0;
}

// ZB_Path + name into out; false when there is no directory or it does not fit.
static bool FullPath(char* out, size_t room, const char* prefix, const char* name, const char* suffix) {
    if (!ZB_Path) return false;
    int n = snprintf(out, room, "%s%s%s%s", ZB_Path, prefix, name, suffix);
    return n >= 0 && (size_t)n < room;
}

static bool WriteAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        long n = fat_files.write(fd, data, size);
        if (n <= 0) return false;
        data += n;
        size -= (size_t)n;
    }
    return true;
}

static int save_failure = SAVE_FAILED_WRITE;

static int Failed(int why) {
    save_failure = why;
    return 0;
}

int Save_LastFailure() { return save_failure; }

// A temporary file of this save's own beside the target, holding the whole image,
// synced and closed, and still locked (*hold) so that no process clears it as a
// leftover before it is renamed. On failure nothing of it is left.
static bool WriteTemp(const char* name, const uint8_t* data, size_t size, char* temp, size_t room, int* hold) {
    for (int attempt = 0; attempt < 16; attempt++) {
        if (!ZB_TempName(temp, room, ZB_Path, name)) return Failed(SAVE_FAILED_PATH);
        int fd = fat_files.open(temp, 1);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return false;
        *hold = ZB_HoldTemp(fd);
        if (*hold == ZB_TEMP_GONE) {  // cleared as a leftover before the lock: another name
            fat_files.close(fd);
            continue;
        }
        bool ok = WriteAll(fd, data, size);
        ok = ok && fat_files.sync(fd) == 0;
        ok = fat_files.close(fd) == 0 && ok;
        if (ok) return true;
        fat_files.remove(temp);
        ZB_ReleaseTemp(*hold);
        return false;
    }
    return false;
}

// After a failed placing: the temporary file goes, the target stays as it was.
static int Discard(const char* temp, int hold, int why) {
    fat_files.remove(temp);
    ZB_ReleaseTemp(hold);
    return Failed(why);
}

// The scene is under its name: done once the folder holds the rename for good and,
// where files live in a store of their own (a browser's), the store has taken it.
static int Placed(int hold) {
    ZB_ReleaseTemp(hold);
    if (!ZB_SyncFolder(ZB_Path)) return 0;
    return Platform_SyncFiles() ? 1 : 0;
}

// Over the chosen file: one rename replaces it whole.
static int SaveOver(const uint8_t* data, size_t size) {
    char temp[SAVE_PATHLEN];
    int hold = ZB_TEMP_UNLOCKED;
    if (!WriteTemp(tempfilename, data, size, temp, sizeof temp, &hold)) return 0;
    if (fat_files.rename(temp, tempfilename2, 0) != 0) return Discard(temp, hold, SAVE_FAILED_WRITE);
    return Placed(hold);
}

// A new scene under the first free number. The rename never replaces: when another
// process took the name meanwhile, the next free number is tried. Names held by
// anything at all (a folder, a fifo, a broken link) are never used.
static int SaveNew(const uint8_t* data, size_t size) {
    char temp[SAVE_PATHLEN];
    int hold = ZB_TEMP_UNLOCKED;
    if (!WriteTemp("Scene.scn", data, size, temp, sizeof temp, &hold)) return 0;
    for (int n = 0; n < 999; n++) {
        snprintf(tempfilename, sizeof tempfilename, "Scene%03d.scn", n);
        if (!FullPath(tempfilename2, sizeof tempfilename2, "", tempfilename, ""))
            return Discard(temp, hold, SAVE_FAILED_PATH);
        if (ZB_NameTaken(tempfilename2)) continue;
        if (fat_files.rename(temp, tempfilename2, 1) == 0) return Placed(hold);
        if (errno != EEXIST) return Discard(temp, hold, SAVE_FAILED_WRITE);
    }
    return Discard(temp, hold, SAVE_FAILED_FULL);  // Scene000 .. Scene998 all taken
}

int FatSave(const char* name) {
    save_failure = SAVE_FAILED_WRITE;
    if (!ZB_Path) return 0;
    size_t size = Save_FileSize(&save);
    std::vector<uint8_t> image(size);
    Save_Encode(&save, image.data());

    if (name) {
        if (!PlainName(name) || strlen(name) >= SAVE_NAMELEN) return 0;
        memmove(tempfilename, name, strlen(name) + 1);  // name may be tempfilename itself
        if (!FullPath(tempfilename2, sizeof tempfilename2, "", tempfilename, "")) return Failed(SAVE_FAILED_PATH);
        ZB_ClearLeftovers(ZB_Path, ".scn");
        return SaveOver(image.data(), size);
    }

    // Where other copies of the program share the files (a browser's tabs), a name is
    // free only in their common store: the platform chooses it and keeps the file.
    int placed = Platform_PlaceNewScene(image.data(), size, tempfilename, sizeof tempfilename);
    if (placed == PLATFORM_PLACE_DONE) return 1;
    if (placed == PLATFORM_PLACE_TAKEN) return Failed(SAVE_FAILED_FULL);
    if (placed == PLATFORM_PLACE_FAILED) return Failed(SAVE_FAILED_WRITE);

    ZB_ListDirectoryExt(ZB_Path, "scn");  // the listing every new save refreshes
    ZB_ClearLeftovers(ZB_Path, ".scn");
    return SaveNew(image.data(), size);
}

// Reads up to `room` bytes of the file; -1 when it cannot be opened or read.
static long ReadFile(const char* path, uint8_t* buf, size_t room) {
    int fd = fat_files.open(path, 0);
    if (fd < 0) return -1;
    size_t got = 0;
    while (got < room) {
        long n = fat_files.read(fd, buf + got, room - got);
        if (n < 0) {
            fat_files.close(fd);
            return -1;
        }
        if (n == 0) break;
        got += (size_t)n;
    }
    fat_files.close(fd);
    return (long)got;
}

int FatLoad(const char* name) {
    if (!PlainName(name) || !FullPath(tempfilename, sizeof tempfilename, "", name, "")) return 0;
    // One byte more than the largest valid file shows a file that is too long.
    std::vector<uint8_t> data(SAVE_MAXFILE + 1);
    long size = ReadFile(tempfilename, data.data(), data.size());
    if (size < 0) return 0;
    save_type parsed;
    if (!Save_Parse(data.data(), (size_t)size, &parsed)) return 0;
    Save_Free(&save);
    save = parsed;
    return 1;
}

int Save_CheckImage(const uint8_t* data, size_t size) {
    if (size > SAVE_MAXFILE) return SAVE_IMAGE_DAMAGED;
    save_type parsed = {};
    if (!Save_Parse(data, size, &parsed)) return SAVE_IMAGE_DAMAGED;
    int sound = Save_CheckScene(parsed.nbox, parsed.boxdata, parsed.njoint, parsed.jointdata);
    Save_Free(&parsed);
    return sound ? SAVE_IMAGE_OK : SAVE_IMAGE_UNSOUND;
}

int FatPreview(const char* name) {
    if (!PlainName(name) || !FullPath(tempfilename, sizeof tempfilename, "", name, "")) return 0;
    uint8_t head[SAVE_HEADERSIZE];
    if (ReadFile(tempfilename, head, sizeof head) != (long)sizeof head) return 0;
    for (int k = 0; k < SAVE_MINIPIXELS; k++) miniview[k] = Get16(head + 2 + 2 * k);
    return 1;
}

// ---------------------------------------------------------------------------------
// Listing
// ---------------------------------------------------------------------------------

int ZB_CompareString(const char* a, const char* b) { return strcmp(a, b) == 0 ? 1 : 0; }

// '*' matches any run of characters; every other character stands for itself.
static bool Matches(const char* glob, const char* name) {
    if (*glob == 0) return *name == 0;
    if (*glob == '*') {
        for (const char* rest = name;; rest++) {
            if (Matches(glob + 1, rest)) return true;
            if (*rest == 0) return false;
        }
    }
    return *glob == *name && Matches(glob + 1, name + 1);
}

// 32-bit builds need 64-bit inode numbers and offsets (the top CMakeLists.txt asks
// for them), or readdir and fstatat fail with EOVERFLOW on large file systems.
static_assert(sizeof(ino_t) == 8 && sizeof(off_t) == 8, "build with _FILE_OFFSET_BITS=64");

// A regular file, or a link to one (followed, so a link to a scene in another
// directory loads like the scene itself).
static bool IsRegularFile(DIR* dir, const dirent* entry) {
    if (entry->d_type == DT_REG) return true;
    if (entry->d_type != DT_UNKNOWN && entry->d_type != DT_LNK) return false;
    struct stat st;
    return fstatat(dirfd(dir), entry->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
}

// Room for n names, every row past those that are filled empty.
static void MakeRows(size_t n) {
    static size_t filled;  // rows the last listing wrote
    size_t rows = more_rows.empty() ? SAVE_NFILES : more_rows.size();
    if (n > rows) {
        more_rows.assign(n, {});
        if (rows == SAVE_NFILES) memset(first_rows, 0, sizeof first_rows);
        filenames = (char(*)[SAVE_NAMELEN])more_rows.data();
    } else {
        memset(filenames, 0, std::min(filled, rows) * SAVE_NAMELEN);
    }
    filled = n;
}

void zb_listdirex(const char* pattern) {
    nfiles = 0;
    MakeRows(0);  // an unfilled entry names no file
    if (!pattern) return;

    const char* slash = strrchr(pattern, '/');
    std::string dirname = slash ? std::string(pattern, (size_t)(slash - pattern + 1)) : std::string(".");
    const char* glob = slash ? slash + 1 : pattern;
    DIR* dir = opendir(dirname.c_str());
    if (!dir) return;
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir)) {
        if (strlen(entry->d_name) >= SAVE_NAMELEN || !Matches(glob, entry->d_name)) continue;
        if (IsRegularFile(dir, entry)) names.push_back(entry->d_name);
    }
    closedir(dir);

    // The system lists in no useful order; by name, Scene000 comes before Scene001.
    std::sort(names.begin(), names.end());
    if (names.size() > SAVE_MAXLISTED) names.resize(SAVE_MAXLISTED);
    MakeRows(names.size());
    for (const std::string& name : names) {
        memcpy(filenames[nfiles], name.c_str(), name.size() + 1);
        nfiles += 1;
    }
}

void ZB_ListDirectoryExt(const char* path, const char* ext) {
    if (!path) {
        zb_listdirex(nullptr);
        return;
    }
    std::string pattern = std::string(path) + "*." + ext;
    zb_listdirex(pattern.c_str());
}

void ZB_ListDirectory(const char* path) {
    if (!path) {
        zb_listdirex(nullptr);
        return;
    }
    std::string pattern = std::string(path) + "*";
    zb_listdirex(pattern.c_str());
}
