#pragma once

// The window's own texts.
namespace banyan::ui::texts {

inline constexpr char kTitle[] = R"(Моделирование пакетного коммутатора типа "баньян")";
inline constexpr char kFormScheme[] = "Сформировать схему";
inline constexpr char kPacketCycle[] = "Пакетный цикл";
inline constexpr char kPacketStructure[] = "Структура пакета\n(3 бита адрес, 8 бит информация)";
inline constexpr char kInputNumber[] = "Номер входа";
inline constexpr char kInformation[] = "информация (байт)";
inline constexpr char kOutputNumber[] = "Номер выхода";
inline constexpr char kLogTitle[] = "Лог работы";
inline constexpr char kElementLabelTemplate[] = "КЭ44";  // widest label, for centring
inline constexpr char kInputs[] = "входы";
inline constexpr char kOutputs[] = "выходы";

}  // namespace banyan::ui::texts
