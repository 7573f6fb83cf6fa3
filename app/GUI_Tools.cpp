// The bar's rows: its tabs, the tools and commands on them, and the buttons that stay.
//
// A new tool is a row here (its button, picture frames, held text, script name and
// what it does in the world); the bar builds, lights, describes and runs it from the row.
#include <cstring>
#include <string>

#include "app.h"
#include "assets.h"

const menu_tab menu_tabs[MENU_TABS] = {
    // sprite, x, picture, open, closed, choice
    {10, 36, &asset_menu_tabicons, 2, 3, &box2d_stuff_type::movechoice},
    {20, 12, &asset_menu_tabicons, 0, 1, &box2d_stuff_type::plotchoice},
    {30, 60, &asset_menu_tabicons, 4, 5, nullptr},
    {60, 120, &asset_menu_machinetab, 0, 1, &box2d_stuff_type::machinechoice},
};

// In strip order within each tab. The titles and descriptions are button_texts'.
const tool_type tools[] = {
    {TOOL_MOVE, "move", MENU_MOVE, 11, 12, &asset_menu_move, 0, &button_texts[0], Gui_CheckMove, 0},
    {TOOL_ANGLE, "angle", MENU_MOVE, 12, 36, &asset_menu_move, 2, &button_texts[2], Gui_CheckAngle, 0},
    {TOOL_DELETE, "delete", MENU_MOVE, 13, 60, &asset_menu_move, 4, &button_texts[4], Gui_CheckDelete, 0},
    {TOOL_BOX, "box", MENU_PLOT, 21, 12, &asset_menu_plot, 0, &button_texts[6], Gui_PlotBox,
     OPTION_NATURE | OPTION_MATERIAL},
    {TOOL_CIRCLE, "circle", MENU_PLOT, 22, 36, &asset_menu_plot, 2, &button_texts[8], Gui_PlotCircle,
     OPTION_NATURE | OPTION_MATERIAL},
    {TOOL_CLONE, "clone", MENU_PLOT, 23, 60, &asset_menu_plot, 4, &button_texts[10], Gui_PlotClone, 0},
    {TOOL_PIN, "pin", MENU_PLOT, 24, 84, &asset_menu_plot, 6, &button_texts[12], Gui_PlotJoint, OPTION_CENTRE},
    {TOOL_POLYGON, "polygon", MENU_PLOT, 25, 108, &asset_menu_polygon, 0, polygon_plot_text, Gui_PlotPolygon,
     OPTION_NATURE | OPTION_MATERIAL},
    {TOOL_NONE, nullptr, MENU_SAVE, 31, 12, &asset_menu_save, 0, &button_texts[14], Gui_ClearWorld, 0},
    {TOOL_NONE, nullptr, MENU_SAVE, 32, 36, &asset_menu_save, 2, &button_texts[16], Gui_Save, 0},
    {TOOL_NONE, nullptr, MENU_SAVE, 33, 60, &asset_menu_save, 4, &button_texts[18], Gui_Load, 0},
    {TOOL_MOTOR, "motor", MENU_MACHINE, 61, 12, &asset_menu_machine, 0, &machine_texts[0], Gui_PlotMotor, 0},
    {TOOL_SPRING, "spring", MENU_MACHINE, 62, 36, &asset_menu_machine, 2, &machine_texts[2], Gui_PlotSpring, 0},
    {TOOL_ROPE, "rope", MENU_MACHINE, 63, 60, &asset_menu_machine, 4, &machine_texts[4], Gui_PlotRope, 0},
    {TOOL_WELD, "weld", MENU_MACHINE, 64, 84, &asset_menu_machine, 6, &machine_texts[6], Gui_PlotWeld, 0},
    {TOOL_MATERIAL, "material", MENU_MACHINE, 65, 108, &asset_menu_machine_tools, 0, material_tool_text,
     Gui_CheckMaterial, 0},
    {TOOL_TRACER, "tracer", MENU_MACHINE, 66, 131, &asset_menu_machine_tools, 2, tracer_tool_text, Gui_CheckTracer,
     0},
};
const int32_t tool_count = sizeof tools / sizeof tools[0];

// Play, undo and redo are not described when held; the two switches share one place
// and UpdateTabs shows at most one of them.
const bar_button bar_buttons[] = {
    {41, 179, 284, &asset_menu_play, 0, nullptr, Gui_TogglePlay},
    {42, 203, 284, &asset_menu_play, 2, nullptr, Undo_Undo},
    {43, 227, 284, &asset_menu_play, 3, nullptr, Undo_Redo},
    {50, 96, 308, &asset_menu_secondary, 2, nullptr, Gui_ToggleNature},
    {51, 96, 308, &asset_menu_secondary, 0, nullptr, Gui_ToggleCentre},
    {26, 131, 284, &asset_menu_material, 0, chooser_text, Gui_CycleMaterial},
};
const int32_t bar_button_count = sizeof bar_buttons / sizeof bar_buttons[0];

// Other names scripts may use for a tool.
struct tool_alias {
    const char* name;
    uint8_t id;
};
static const tool_alias aliases[] = {{"rod", TOOL_PIN}};

const tool_type* Tool_Find(uint8_t id) {
    for (const tool_type& t : tools)
        if (t.id == id && id != TOOL_NONE) return &t;
    return nullptr;
}

const tool_type* Tool_Named(const char* name) {
    for (const tool_type& t : tools)
        if (t.name && strcmp(t.name, name) == 0) return &t;
    for (const tool_alias& a : aliases)
        if (strcmp(a.name, name) == 0) return Tool_Find(a.id);
    return nullptr;
}

const char* Tool_Names() {
    static std::string names;
    if (!names.empty()) return names.c_str();
    for (const tool_type& t : tools) {
        if (!t.name) continue;
        if (!names.empty()) names += ", ";
        names += t.name;
    }
    for (const tool_alias& a : aliases) names += std::string(", ") + a.name;
    return names.c_str();
}

const tool_type* Tool_InTab(int8_t tab, int32_t button) {
    for (const tool_type& t : tools)
        if (t.tab == tab && button-- == 0) return &t;
    return nullptr;
}

int32_t Tool_TabLength(int8_t tab) {
    int32_t n = 0;
    for (const tool_type& t : tools) n += t.tab == tab;
    return n;
}
