/*
 * Translates stored key codes to X keysyms and back through one table, searched from the start in
 * both directions. A keysym without a row is stored as itself with the flag bit set, so the
 * reverse lookup has an answer for it, while the forward one can come up empty. Names come from
 * Xlib, reached from a key code by way of its keysym.
 */
#include "platform/HotKeys.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <iterator>

namespace pindra {
namespace {

// One row of the table. Codes and keysyms are each unique there, so the order of rows does not
// matter; with a duplicate, the first row would win.
struct KeyCodeKeysym {
    quint32 keyCode;
    quint32 keysym;
};

// Carbon's key codes name positions of the ANSI keyboard; each maps to the
// keysym that position carries on a US layout.
constexpr KeyCodeKeysym keyTable[] = {
    {0, XK_a},
    {1, XK_s},
    {2, XK_d},
    {3, XK_f},
    {4, XK_h},
    {5, XK_g},
    {6, XK_z},
    {7, XK_x},
    {8, XK_c},
    {9, XK_v},
    {11, XK_b},
    {12, XK_q},
    {13, XK_w},
    {14, XK_e},
    {15, XK_r},
    {16, XK_y},
    {17, XK_t},
    {18, XK_1},
    {19, XK_2},
    {20, XK_3},
    {21, XK_4},
    {22, XK_6},
    {23, XK_5},
    {24, XK_equal},
    {25, XK_9},
    {26, XK_7},
    {27, XK_minus},
    {28, XK_8},
    {29, XK_0},
    {30, XK_bracketright},
    {31, XK_o},
    {32, XK_u},
    {33, XK_bracketleft},
    {34, XK_i},
    {35, XK_p},
    {36, XK_Return},
    {37, XK_l},
    {38, XK_j},
    {39, XK_apostrophe},
    {40, XK_k},
    {41, XK_semicolon},
    {42, XK_backslash},
    {43, XK_comma},
    {44, XK_slash},
    {45, XK_n},
    {46, XK_m},
    {47, XK_period},
    {48, XK_Tab},
    {49, XK_space},
    {50, XK_grave},
    {51, XK_BackSpace},
    {53, XK_Escape},
    {65, XK_KP_Decimal},
    {67, XK_KP_Multiply},
    {69, XK_KP_Add},
    {75, XK_KP_Divide},
    {76, XK_KP_Enter},
    {78, XK_KP_Subtract},
    {81, XK_KP_Equal},
    {82, XK_KP_0},
    {83, XK_KP_1},
    {84, XK_KP_2},
    {85, XK_KP_3},
    {86, XK_KP_4},
    {87, XK_KP_5},
    {88, XK_KP_6},
    {89, XK_KP_7},
    {91, XK_KP_8},
    {92, XK_KP_9},
    {122, XK_F1},
    {120, XK_F2},
    {99, XK_F3},
    {118, XK_F4},
    {96, XK_F5},
    {97, XK_F6},
    {98, XK_F7},
    {100, XK_F8},
    {101, XK_F9},
    {109, XK_F10},
    {103, XK_F11},
    {111, XK_F12},
    {105, XK_F13},
    {107, XK_F14},
    {113, XK_F15},
    {106, XK_F16},
    {64, XK_F17},
    {79, XK_F18},
    {80, XK_F19},
    {90, XK_F20},
    {114, XK_Insert},
    {115, XK_Home},
    {116, XK_Page_Up},
    {117, XK_Delete},
    {119, XK_End},
    {121, XK_Page_Down},
    {123, XK_Left},
    {124, XK_Right},
    {125, XK_Down},
    {126, XK_Up},
};

} // namespace

std::optional<quint32> keysymForKeyCode(quint32 keyCode)
{
    // Flagged codes bypass the table: 0x2000FF61 gives 0xFF61, the keysym of Print. The flag with
    // nothing under it names no key.
    if (keyCode & kKeysymKeyCodeFlag) {
        const quint32 keysym = keyCode & ~kKeysymKeyCodeFlag;
        return keysym == 0 ? std::nullopt : std::optional<quint32>(keysym);
    }
    for (const KeyCodeKeysym& entry : keyTable) {
        if (entry.keyCode == keyCode)
            return entry.keysym;
    }
    return std::nullopt;
}

quint32 keyCodeForKeysym(quint32 keysym)
{
    for (const KeyCodeKeysym& entry : keyTable) {
        if (entry.keysym == keysym)
            return entry.keyCode;
    }
    // Print has no row, so 0xFF61 becomes 0x2000FF61, which keysymForKeyCode() turns back. XK_A is
    // flagged as well: only the unshifted XK_a gives code 0.
    return kKeysymKeyCodeFlag | keysym;
}

std::optional<QString> keyCodeName(quint32 keyCode)
{
    const std::optional<quint32> keysym = keysymForKeyCode(keyCode);
    return keysym ? keysymName(*keysym) : std::nullopt;
}

QStringList modifierNames(quint32 modifiers, const std::array<QString, 4>& names)
{
    QStringList held;
    // Must keep the order of `names`, since bit i takes name i: 0x1200, control and shift, gives
    // the first and third names. Other bits are ignored.
    const quint32 order[4] = {CarbonModifier::control, CarbonModifier::option, CarbonModifier::shift,
                              CarbonModifier::command};
    for (int i = 0; i < 4; ++i) {
        if (modifiers & order[i])
            held << names[size_t(i)];
    }
    return held;
}

std::optional<QString> keysymName(quint32 keysym)
{
    // Xlib owns the returned string and gives null for a keysym it does not know.
    if (const char* name = XKeysymToString(KeySym(keysym)))
        return QString::fromLatin1(name);
    return std::nullopt;
}

} // namespace pindra
