// devops/test/KBEnum.h
//
// KBEnum — the virtual-key codes of desktop keyboards under their standard names, 194 in all: the keys from None
// (0) to OemClear (254), several codes under two names (Return and Enter 13, Prior and PageUp 33, ...), the masks
// KeyCode (0xFFFF) and Modifiers (0xFFFF0000) and the modifier bits Shift, Control and Alt. The keyboard calls of
// OTestNode send the low byte of a value as the key code, so a key combined with modifier bits sends the key.
// kKBEnumNames lists every name with its value in declaration order, from the same list as the enumeration.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

// KBENUM_ENTRY(name, value) for every name, in order.
#define DEVOPS_TEST_KBENUM(KBENUM_ENTRY)                                                                               \
    KBENUM_ENTRY(None, 0)                                                                                              \
    KBENUM_ENTRY(LButton, 1)                                                                                           \
    KBENUM_ENTRY(RButton, 2)                                                                                           \
    KBENUM_ENTRY(Cancel, 3)                                                                                            \
    KBENUM_ENTRY(MButton, 4)                                                                                           \
    KBENUM_ENTRY(XButton1, 5)                                                                                          \
    KBENUM_ENTRY(XButton2, 6)                                                                                          \
    KBENUM_ENTRY(Back, 8)                                                                                              \
    KBENUM_ENTRY(Tab, 9)                                                                                               \
    KBENUM_ENTRY(LineFeed, 10)                                                                                         \
    KBENUM_ENTRY(Clear, 12)                                                                                            \
    KBENUM_ENTRY(Return, 13)                                                                                           \
    KBENUM_ENTRY(Enter, 13)                                                                                            \
    KBENUM_ENTRY(ShiftKey, 16)                                                                                         \
    KBENUM_ENTRY(ControlKey, 17)                                                                                       \
    KBENUM_ENTRY(Menu, 18)                                                                                             \
    KBENUM_ENTRY(Pause, 19)                                                                                            \
    KBENUM_ENTRY(Capital, 20)                                                                                          \
    KBENUM_ENTRY(CapsLock, 20)                                                                                         \
    KBENUM_ENTRY(KanaMode, 21)                                                                                         \
    KBENUM_ENTRY(HanguelMode, 21)                                                                                      \
    KBENUM_ENTRY(HangulMode, 21)                                                                                       \
    KBENUM_ENTRY(JunjaMode, 23)                                                                                        \
    KBENUM_ENTRY(FinalMode, 24)                                                                                        \
    KBENUM_ENTRY(HanjaMode, 25)                                                                                        \
    KBENUM_ENTRY(KanjiMode, 25)                                                                                        \
    KBENUM_ENTRY(Escape, 27)                                                                                           \
    KBENUM_ENTRY(IMEConvert, 28)                                                                                       \
    KBENUM_ENTRY(IMENonconvert, 29)                                                                                    \
    KBENUM_ENTRY(IMEAccept, 30)                                                                                        \
    KBENUM_ENTRY(IMEAceept, 30)                                                                                        \
    KBENUM_ENTRY(IMEModeChange, 31)                                                                                    \
    KBENUM_ENTRY(Space, 32)                                                                                            \
    KBENUM_ENTRY(Prior, 33)                                                                                            \
    KBENUM_ENTRY(PageUp, 33)                                                                                           \
    KBENUM_ENTRY(Next, 34)                                                                                             \
    KBENUM_ENTRY(PageDown, 34)                                                                                         \
    KBENUM_ENTRY(End, 35)                                                                                              \
    KBENUM_ENTRY(Home, 36)                                                                                             \
    KBENUM_ENTRY(Left, 37)                                                                                             \
    KBENUM_ENTRY(Up, 38)                                                                                               \
    KBENUM_ENTRY(Right, 39)                                                                                            \
    KBENUM_ENTRY(Down, 40)                                                                                             \
    KBENUM_ENTRY(Select, 41)                                                                                           \
    KBENUM_ENTRY(Print, 42)                                                                                            \
    KBENUM_ENTRY(Execute, 43)                                                                                          \
    KBENUM_ENTRY(Snapshot, 44)                                                                                         \
    KBENUM_ENTRY(PrintScreen, 44)                                                                                      \
    KBENUM_ENTRY(Insert, 45)                                                                                           \
    KBENUM_ENTRY(Delete, 46)                                                                                           \
    KBENUM_ENTRY(Help, 47)                                                                                             \
    KBENUM_ENTRY(D0, 48)                                                                                               \
    KBENUM_ENTRY(D1, 49)                                                                                               \
    KBENUM_ENTRY(D2, 50)                                                                                               \
    KBENUM_ENTRY(D3, 51)                                                                                               \
    KBENUM_ENTRY(D4, 52)                                                                                               \
    KBENUM_ENTRY(D5, 53)                                                                                               \
    KBENUM_ENTRY(D6, 54)                                                                                               \
    KBENUM_ENTRY(D7, 55)                                                                                               \
    KBENUM_ENTRY(D8, 56)                                                                                               \
    KBENUM_ENTRY(D9, 57)                                                                                               \
    KBENUM_ENTRY(A, 65)                                                                                                \
    KBENUM_ENTRY(B, 66)                                                                                                \
    KBENUM_ENTRY(C, 67)                                                                                                \
    KBENUM_ENTRY(D, 68)                                                                                                \
    KBENUM_ENTRY(E, 69)                                                                                                \
    KBENUM_ENTRY(F, 70)                                                                                                \
    KBENUM_ENTRY(G, 71)                                                                                                \
    KBENUM_ENTRY(H, 72)                                                                                                \
    KBENUM_ENTRY(I, 73)                                                                                                \
    KBENUM_ENTRY(J, 74)                                                                                                \
    KBENUM_ENTRY(K, 75)                                                                                                \
    KBENUM_ENTRY(L, 76)                                                                                                \
    KBENUM_ENTRY(M, 77)                                                                                                \
    KBENUM_ENTRY(N, 78)                                                                                                \
    KBENUM_ENTRY(O, 79)                                                                                                \
    KBENUM_ENTRY(P, 80)                                                                                                \
    KBENUM_ENTRY(Q, 81)                                                                                                \
    KBENUM_ENTRY(R, 82)                                                                                                \
    KBENUM_ENTRY(S, 83)                                                                                                \
    KBENUM_ENTRY(T, 84)                                                                                                \
    KBENUM_ENTRY(U, 85)                                                                                                \
    KBENUM_ENTRY(V, 86)                                                                                                \
    KBENUM_ENTRY(W, 87)                                                                                                \
    KBENUM_ENTRY(X, 88)                                                                                                \
    KBENUM_ENTRY(Y, 89)                                                                                                \
    KBENUM_ENTRY(Z, 90)                                                                                                \
    KBENUM_ENTRY(LWin, 91)                                                                                             \
    KBENUM_ENTRY(RWin, 92)                                                                                             \
    KBENUM_ENTRY(Apps, 93)                                                                                             \
    KBENUM_ENTRY(Sleep, 95)                                                                                            \
    KBENUM_ENTRY(NumPad0, 96)                                                                                          \
    KBENUM_ENTRY(NumPad1, 97)                                                                                          \
    KBENUM_ENTRY(NumPad2, 98)                                                                                          \
    KBENUM_ENTRY(NumPad3, 99)                                                                                          \
    KBENUM_ENTRY(NumPad4, 100)                                                                                         \
    KBENUM_ENTRY(NumPad5, 101)                                                                                         \
    KBENUM_ENTRY(NumPad6, 102)                                                                                         \
    KBENUM_ENTRY(NumPad7, 103)                                                                                         \
    KBENUM_ENTRY(NumPad8, 104)                                                                                         \
    KBENUM_ENTRY(NumPad9, 105)                                                                                         \
    KBENUM_ENTRY(Multiply, 106)                                                                                        \
    KBENUM_ENTRY(Add, 107)                                                                                             \
    KBENUM_ENTRY(Separator, 108)                                                                                       \
    KBENUM_ENTRY(Subtract, 109)                                                                                        \
    KBENUM_ENTRY(Decimal, 110)                                                                                         \
    KBENUM_ENTRY(Divide, 111)                                                                                          \
    KBENUM_ENTRY(F1, 112)                                                                                              \
    KBENUM_ENTRY(F2, 113)                                                                                              \
    KBENUM_ENTRY(F3, 114)                                                                                              \
    KBENUM_ENTRY(F4, 115)                                                                                              \
    KBENUM_ENTRY(F5, 116)                                                                                              \
    KBENUM_ENTRY(F6, 117)                                                                                              \
    KBENUM_ENTRY(F7, 118)                                                                                              \
    KBENUM_ENTRY(F8, 119)                                                                                              \
    KBENUM_ENTRY(F9, 120)                                                                                              \
    KBENUM_ENTRY(F10, 121)                                                                                             \
    KBENUM_ENTRY(F11, 122)                                                                                             \
    KBENUM_ENTRY(F12, 123)                                                                                             \
    KBENUM_ENTRY(F13, 124)                                                                                             \
    KBENUM_ENTRY(F14, 125)                                                                                             \
    KBENUM_ENTRY(F15, 126)                                                                                             \
    KBENUM_ENTRY(F16, 127)                                                                                             \
    KBENUM_ENTRY(F17, 128)                                                                                             \
    KBENUM_ENTRY(F18, 129)                                                                                             \
    KBENUM_ENTRY(F19, 130)                                                                                             \
    KBENUM_ENTRY(F20, 131)                                                                                             \
    KBENUM_ENTRY(F21, 132)                                                                                             \
    KBENUM_ENTRY(F22, 133)                                                                                             \
    KBENUM_ENTRY(F23, 134)                                                                                             \
    KBENUM_ENTRY(F24, 135)                                                                                             \
    KBENUM_ENTRY(NumLock, 144)                                                                                         \
    KBENUM_ENTRY(Scroll, 145)                                                                                          \
    KBENUM_ENTRY(LShiftKey, 160)                                                                                       \
    KBENUM_ENTRY(RShiftKey, 161)                                                                                       \
    KBENUM_ENTRY(LControlKey, 162)                                                                                     \
    KBENUM_ENTRY(RControlKey, 163)                                                                                     \
    KBENUM_ENTRY(LMenu, 164)                                                                                           \
    KBENUM_ENTRY(RMenu, 165)                                                                                           \
    KBENUM_ENTRY(BrowserBack, 166)                                                                                     \
    KBENUM_ENTRY(BrowserForward, 167)                                                                                  \
    KBENUM_ENTRY(BrowserRefresh, 168)                                                                                  \
    KBENUM_ENTRY(BrowserStop, 169)                                                                                     \
    KBENUM_ENTRY(BrowserSearch, 170)                                                                                   \
    KBENUM_ENTRY(BrowserFavorites, 171)                                                                                \
    KBENUM_ENTRY(BrowserHome, 172)                                                                                     \
    KBENUM_ENTRY(VolumeMute, 173)                                                                                      \
    KBENUM_ENTRY(VolumeDown, 174)                                                                                      \
    KBENUM_ENTRY(VolumeUp, 175)                                                                                        \
    KBENUM_ENTRY(MediaNextTrack, 176)                                                                                  \
    KBENUM_ENTRY(MediaPreviousTrack, 177)                                                                              \
    KBENUM_ENTRY(MediaStop, 178)                                                                                       \
    KBENUM_ENTRY(MediaPlayPause, 179)                                                                                  \
    KBENUM_ENTRY(LaunchMail, 180)                                                                                      \
    KBENUM_ENTRY(SelectMedia, 181)                                                                                     \
    KBENUM_ENTRY(LaunchApplication1, 182)                                                                              \
    KBENUM_ENTRY(LaunchApplication2, 183)                                                                              \
    KBENUM_ENTRY(OemSemicolon, 186)                                                                                    \
    KBENUM_ENTRY(Oem1, 186)                                                                                            \
    KBENUM_ENTRY(Oemplus, 187)                                                                                         \
    KBENUM_ENTRY(Oemcomma, 188)                                                                                        \
    KBENUM_ENTRY(OemMinus, 189)                                                                                        \
    KBENUM_ENTRY(OemPeriod, 190)                                                                                       \
    KBENUM_ENTRY(OemQuestion, 191)                                                                                     \
    KBENUM_ENTRY(Oem2, 191)                                                                                            \
    KBENUM_ENTRY(Oemtilde, 192)                                                                                        \
    KBENUM_ENTRY(Oem3, 192)                                                                                            \
    KBENUM_ENTRY(OemOpenBrackets, 219)                                                                                 \
    KBENUM_ENTRY(Oem4, 219)                                                                                            \
    KBENUM_ENTRY(OemPipe, 220)                                                                                         \
    KBENUM_ENTRY(Oem5, 220)                                                                                            \
    KBENUM_ENTRY(OemCloseBrackets, 221)                                                                                \
    KBENUM_ENTRY(Oem6, 221)                                                                                            \
    KBENUM_ENTRY(OemQuotes, 222)                                                                                       \
    KBENUM_ENTRY(Oem7, 222)                                                                                            \
    KBENUM_ENTRY(Oem8, 223)                                                                                            \
    KBENUM_ENTRY(OemBackslash, 226)                                                                                    \
    KBENUM_ENTRY(Oem102, 226)                                                                                          \
    KBENUM_ENTRY(ProcessKey, 229)                                                                                      \
    KBENUM_ENTRY(Packet, 231)                                                                                          \
    KBENUM_ENTRY(Attn, 246)                                                                                            \
    KBENUM_ENTRY(Crsel, 247)                                                                                           \
    KBENUM_ENTRY(Exsel, 248)                                                                                           \
    KBENUM_ENTRY(EraseEof, 249)                                                                                        \
    KBENUM_ENTRY(Play, 250)                                                                                            \
    KBENUM_ENTRY(Zoom, 251)                                                                                            \
    KBENUM_ENTRY(NoName, 252)                                                                                          \
    KBENUM_ENTRY(Pa1, 253)                                                                                             \
    KBENUM_ENTRY(OemClear, 254)                                                                                        \
    KBENUM_ENTRY(KeyCode, 0xFFFF)                                                                                      \
    KBENUM_ENTRY(Shift, 0x10000)                                                                                       \
    KBENUM_ENTRY(Control, 0x20000)                                                                                     \
    KBENUM_ENTRY(Alt, 0x40000)                                                                                         \
    KBENUM_ENTRY(Modifiers, static_cast<std::int32_t>(0xFFFF0000u))

namespace Devops::Test {

enum class KBEnum : std::int32_t {
#define DEVOPS_TEST_KBENUM_MEMBER(name, value) name = value,
    DEVOPS_TEST_KBENUM(DEVOPS_TEST_KBENUM_MEMBER)
#undef DEVOPS_TEST_KBENUM_MEMBER
};

inline constexpr auto kKBEnumNames = std::to_array<std::pair<std::string_view, KBEnum>>({
#define DEVOPS_TEST_KBENUM_NAME(name, value) {#name, KBEnum::name},
    DEVOPS_TEST_KBENUM(DEVOPS_TEST_KBENUM_NAME)
#undef DEVOPS_TEST_KBENUM_NAME
});

} // namespace Devops::Test
