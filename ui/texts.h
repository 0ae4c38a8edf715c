#pragma once

#include <QString>

#include "draw/window_texts.h"
#include "ui/qt_text.h"

// The window's own texts, as the strings the window shows.
namespace banyan::ui::texts {

inline const QString kTitle = ToQString(draw::texts::kTitle);
inline const QString kFormScheme = ToQString(draw::texts::kFormScheme);
inline const QString kPacketCycle = ToQString(draw::texts::kPacketCycle);
inline const QString kPacketStructure = ToQString(draw::texts::kPacketStructure);
inline const QString kInputNumber = ToQString(draw::texts::kInputNumber);
inline const QString kInformation = ToQString(draw::texts::kInformation);
inline const QString kOutputNumber = ToQString(draw::texts::kOutputNumber);
inline const QString kLogTitle = ToQString(draw::texts::kLogTitle);

// Accessible names and descriptions, read out by screen readers.

inline const QString kOfPacket = ToQString(draw::texts::kOfPacket);  // "<label>, пакет A"
inline const QString kPacket = ToQString(draw::texts::kPacket);
inline const QString kStepDown = ToQString(draw::texts::kStepDown);
inline const QString kStepUp = ToQString(draw::texts::kStepUp);
inline const QString kDescribeInput = ToQString(draw::texts::kDescribeInput);
inline const QString kDescribeInfo = ToQString(draw::texts::kDescribeInfo);
inline const QString kDescribeOutput = ToQString(draw::texts::kDescribeOutput);
inline const QString kDescribeFormScheme = ToQString(draw::texts::kDescribeFormScheme);
inline const QString kDescribePacketCycle = ToQString(draw::texts::kDescribePacketCycle);
inline const QString kDescribeLog = ToQString(draw::texts::kDescribeLog);
inline const QString kDescribeScheme = ToQString(draw::texts::kDescribeScheme);

}  // namespace banyan::ui::texts
