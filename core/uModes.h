#pragma once
// The calculator's modes by name. Each keeps the number it is stored as in
// "programState.ini" and chosen by in the windows' groups of buttons.
#include <QtGlobal>

namespace NumberSet {
enum TNumberSet : quint8 {
    Real = 0,
    Complex = 1,
    Modulo = 2,
};
} // namespace NumberSet
using TNumberSet = NumberSet::TNumberSet;

namespace AngleMode {
enum TAngleMode : quint8 {
    Degrees = 0,
    Radians = 1,
    Grads = 2,
};
} // namespace AngleMode
using TAngleMode = AngleMode::TAngleMode;

namespace NumeralSystem {
enum TNumeralSystem : quint8 {
    Binary = 0,
    Octal = 1,
    Decimal = 2,
    Hexadecimal = 3,
};
} // namespace NumeralSystem
using TNumeralSystem = NumeralSystem::TNumeralSystem;

// The stored number of a mode, when it names one.
inline bool IsNumberSet(int Stored)
{
    return Stored >= NumberSet::Real && Stored <= NumberSet::Modulo;
}
inline bool IsAngleMode(int Stored)
{
    return Stored >= AngleMode::Degrees && Stored <= AngleMode::Grads;
}
inline bool IsNumeralSystem(int Stored)
{
    return Stored >= NumeralSystem::Binary && Stored <= NumeralSystem::Hexadecimal;
}

// 2, 8, 10 or 16; 10 for a number that names no numeral system.
inline quint8 RadixOf(TNumeralSystem System)
{
    switch (System) {
    case NumeralSystem::Binary:
        return 2;
    case NumeralSystem::Octal:
        return 8;
    case NumeralSystem::Hexadecimal:
        return 16;
    default:
        return 10;
    }
}
