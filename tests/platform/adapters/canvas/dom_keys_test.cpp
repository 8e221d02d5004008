// Unit tests of the page's key mapping: DOM key events as a table of PC codes, the same as the
// window gives for the same keys, and the break key.
#include "platform/adapters/canvas/dom_keys.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> Codes(const DomKey& k) {
    std::vector<int> codes;
    if (k.action == DomAction::Deliver)
        for (int i = 0; i < k.count; ++i) codes.push_back(k.codes[i]);
    return codes;
}

TEST(DomKeys, EventsBecomeThePcCodesTheWindowGives) {
    struct Case {
        const char* key;
        const char* code;
        int modifiers;
        std::vector<int> codes;
    } const cases[] = {
        {"a", "KeyA", 0, {'a'}},
        {"A", "KeyA", kDomShift, {'A'}},
        {"é", "Quote", 0, {130}},
        {"€", "KeyE", kDomAltGraph | kDomCtrl | kDomAlt, {}},  // AltGr types text; none in 437
        {"@", "KeyQ", kDomAltGraph | kDomCtrl | kDomAlt, {'@'}},
        {"Enter", "Enter", 0, {13}},
        {"Tab", "Tab", 0, {9}},
        {"Tab", "Tab", kDomShift, {0, 15}},
        {"Backspace", "Backspace", 0, {8}},
        {"Escape", "Escape", 0, {27}},
        {"Escape", "Escape", kDomShift, {27}},
        {"Escape", "Escape", kDomAlt, {0, 1}},  // Alt+Esc: Esc's scan code
        {"F1", "F1", 0, {0, 59}},
        {"F1", "F1", kDomShift, {0, 84}},
        {"F10", "F10", kDomCtrl, {0, 103}},
        {"F12", "F12", kDomAlt, {0, 140}},
        {"ArrowUp", "ArrowUp", 0, {0, 72}},
        {"ArrowLeft", "ArrowLeft", kDomCtrl, {0, 115}},
        {"Delete", "Delete", 0, {0, 83}},
        {"PageDown", "PageDown", kDomShift, {0, 81}},
        {"c", "KeyC", kDomCtrl, {3}},
        {"z", "KeyZ", kDomCtrl, {26}},
        {"]", "BracketRight", kDomCtrl, {29}},
        {"Enter", "Enter", kDomCtrl, {10}},
        {"Enter", "NumpadEnter", kDomShift, {13}},
        {"Backspace", "Backspace", kDomCtrl, {127}},
        {"Backspace", "Backspace", kDomAlt, {0, 14}},
        {"6", "Digit6", kDomCtrl, {30}},
        {"-", "Minus", kDomCtrl, {31}},
        {"2", "Digit2", kDomCtrl, {0, 3}},
        {"q", "KeyQ", kDomAlt, {0, 16}},
        {"1", "Digit1", kDomAlt, {0, 120}},
        {"ы", "KeyS", kDomAlt, {0, 31}},  // Alt goes by the physical key, any layout
        {"Shift", "ShiftLeft", kDomShift, {}},
        {"Control", "ControlLeft", kDomCtrl, {}},
        {"Dead", "BracketLeft", 0, {}},
        {"Unidentified", "", 0, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Codes(MapDomKey(c.key, c.code, c.modifiers)), c.codes)
            << c.key << " " << c.code << " " << c.modifiers;
}

TEST(DomKeys, CtrlPauseAndCtrlScrollLockAreTheBreakKeyPauseAloneHolds) {
    for (const char* key : {"Pause", "ScrollLock", "Cancel"})
        EXPECT_EQ(MapDomKey(key, key, kDomCtrl).action, DomAction::Break) << key;
    EXPECT_EQ(MapDomKey("Pause", "Pause", 0).action, DomAction::Hold);
    EXPECT_EQ(MapDomKey("NumLock", "NumLock", kDomCtrl).action, DomAction::Hold);
    EXPECT_EQ(MapDomKey("NumLock", "NumLock", 0).action, DomAction::None);
}

// What the page keeps from the browser is what the program takes: the PC has no F13, Scroll Lock
// alone is no key the program reads, € is not in code page 437; Pause holds it.
TEST(DomKeys, ThePageKeepsFromTheBrowserTheKeysTheProgramTakes) {
    struct Case {
        const char* key;
        const char* code;
        int modifiers;
        bool taken;
    } const cases[] = {
        {"Tab", "Tab", 0, true},
        {"F1", "F1", 0, true},
        {"a", "KeyA", 0, true},
        {" ", "Space", 0, true},  // would scroll the page
        {"ArrowDown", "ArrowDown", 0, true},
        {"Pause", "Pause", kDomCtrl, true},
        {"r", "KeyR", kDomCtrl, true},
        {"Shift", "ShiftLeft", kDomShift, false},
        {"F13", "F13", 0, false},
        {"Pause", "Pause", 0, true},
        {"ScrollLock", "ScrollLock", 0, false},
        {"Cancel", "Cancel", 0, false},
        {"€", "KeyE", 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DomKeyTaken(c.key, c.code, c.modifiers), c.taken) << c.key << " " << c.modifiers;
}

}  // namespace
