/*
 * Gives the lab window its Russian wording as compile-time constants, with no code or state beside
 * them. Some texts stand whole, some hold numbered places to be filled, and some carry a space at
 * one end because they are joined to another text. Several spell out limits, keys or the hot
 * output in words, so they must be changed together with the code that sets those.
 */
#pragma once

#include <string_view>

// The lab's own texts, shared by the desktop window and the page; "&" marks
// a control's mnemonic, and %1, %2 the numbers a text is filled with.
namespace banyan::lab::texts {

inline constexpr std::string_view kTitle = "Баньян под нагрузкой";
inline constexpr std::string_view kViewName = "Схема сети";
inline constexpr std::string_view kViewDescription = "Сеть после последнего цикла: провод с пакетом окрашен в цвет выхода, куда пакет идёт; пакет, ждущий в элементе, отмечен квадратом, потерянный — красным крестом.";
// Texts for labels carry the mnemonic and a colon; the plain name that goes with them has neither,
// since it is a name and not a caption.
inline constexpr std::string_view kLogLabel = "&Журнал:";
inline constexpr std::string_view kLogName = "Журнал";
// The size is written out here and again in kLogSmallOnly, so the two must change together.
inline constexpr std::string_view kLogDescription = "События каждого цикла для сетей до 8×8, словами основного окна";
inline constexpr std::string_view kNetworkBox = "Сеть";
inline constexpr std::string_view kStagesName = "Число ступеней";
// Each stage doubles the ports, from 2 to the power 1 up to 2 to the power 6. The session clamps
// the stage count to kMinStages and kMaxStages, which this range has to match.
inline constexpr std::string_view kStagesDescription = "От 1 до 6 ступеней: сеть от 2×2 до 64×64";
inline constexpr std::string_view kStagesLabel = "&Ступеней:";
inline constexpr std::string_view kBufferSingle = "на один пакет";
inline constexpr std::string_view kBufferNone = "нет (проигравший теряется)";
inline constexpr std::string_view kBufferName = "Буфер элемента";
inline constexpr std::string_view kBufferLabel = "&Буфер:";
inline constexpr std::string_view kPriorityAlternate = "чередующийся";
inline constexpr std::string_view kPriorityRandom = "случайный";
inline constexpr std::string_view kPriorityName = "Приоритет при конфликте";
inline constexpr std::string_view kPriorityLabel = "&Приоритет:";
inline constexpr std::string_view kLoadName = "Нагрузка";
inline constexpr std::string_view kLoadDescription = "Вероятность, что на вход в цикле поступит пакет, от 0 до 1";
inline constexpr std::string_view kLoadLabel = "&Нагрузка p:";
inline constexpr std::string_view kPatternUniform = "равномерный";
inline constexpr std::string_view kPatternPermutation = "перестановка в каждом цикле";
// Output 0 is fixed in the wording here and in the two hot fraction texts below, whatever
// HotOutput the settings hold.
inline constexpr std::string_view kPatternHotspot = "горячая точка (выход 0)";
inline constexpr std::string_view kPatternName = "Адреса пакетов";
inline constexpr std::string_view kPatternLabel = "&Адреса:";
inline constexpr std::string_view kHotFractionName = "Доля пакетов на выход 0";
inline constexpr std::string_view kHotFractionLabel = "&Доля на выход 0:";
inline constexpr std::string_view kSeedName = "Начальное число случайного потока";
inline constexpr std::string_view kSeedLabel = "&Зерно:";
inline constexpr std::string_view kPermutationBox = "Перестановка вручную";
inline constexpr std::string_view kIdentity = "тождественная";
inline constexpr std::string_view kBitReversal = "обращение битов";
inline constexpr std::string_view kPerfectShuffle = "идеальная тасовка";
inline constexpr std::string_view kRandomPermutation = "случайная";
inline constexpr std::string_view kPermutationsName = "Готовая перестановка";
inline constexpr std::string_view kPlaceChosen = "По&местить";
// Tells the user that the load is lost: PlacePermutation sets it to 0, and it stays there until
// the settings change.
inline constexpr std::string_view kPlaceChosenDescription = "Выключает поток пакетов и ставит по пакету на каждый вход";
inline constexpr std::string_view kTypedName = "Перестановка списком";
// A hyphen leaves its input empty but still takes a place in the list, as the length must equal
// the port count: for four ports, "2 - 0 1" leaves input 1 empty.
inline constexpr std::string_view kTypedDescription = "Номера выходов для входов 0, 1, 2 и далее, через пробел или запятую; «-» — вход без пакета";
inline constexpr std::string_view kPlaceTyped = "Поместить с&писок";
inline constexpr std::string_view kTypedLabel = "&Список выходов:";
inline constexpr std::string_view kMessageName = "Сообщение";
inline constexpr std::string_view kControlsBox = "Ход";
inline constexpr std::string_view kStep = "&Шаг (F6)";
inline constexpr std::string_view kStepDescription = "Один пакетный цикл";
inline constexpr std::string_view kRun = "П&уск (F5)";
inline constexpr std::string_view kReset = "Сб&рос (Ctrl+R)";
inline constexpr std::string_view kResetDescription = "Пустая сеть, счётчики и приоритеты сброшены";
inline constexpr std::string_view kSpeedName = "Скорость";
inline constexpr std::string_view kSpeedToolTip = "Ctrl+↑ быстрее, Ctrl+↓ медленнее";
inline constexpr std::string_view kSpeedLabel = "С&корость:";
inline constexpr std::string_view kFastest = "как можно быстрее";
inline constexpr std::string_view kCyclesPerSecond = "%1 цикл./с";
inline constexpr std::string_view kFiguresBox = "Показатели";
inline constexpr std::string_view kFiguresDescription = "Показатели сети с начала счёта";
inline constexpr std::string_view kSettingsChanged = "Настройки изменены: сеть опустошена, счёт начат заново.";
// Names the same key as kRun, so the two must change together.
inline constexpr std::string_view kPause = "П&ауза (F5)";
inline constexpr std::string_view kResetDone = "Сеть пуста, счётчики и приоритеты сброшены.";
// The leading space joins it to the sentence of another message.
inline constexpr std::string_view kNetworkUnchanged = " Сеть не изменена.";
inline constexpr std::string_view kPasses = "Перестановка проходит сеть без единого конфликта.";
inline constexpr std::string_view kBlocks = "Перестановка блокируется: в пути пакеты спорят за выход элемента.";
inline constexpr std::string_view kPlacedOf = " Поставлено пакетов: %1 из %2 (остальные входы заняты).";
inline constexpr std::string_view kLogSmallOnly = "Журнал ведётся для сетей до 8×8.";
inline constexpr std::string_view kLogSlowOnly = "Журнал ведётся при скорости до %1 циклов в секунду.";
// The first number is used twice, so 8 and 5 fill it as "Сеть 8×8, цикл 5"; filling must replace
// each occurrence.
inline constexpr std::string_view kFigureNetwork = "Сеть %1×%1, цикл %2";
inline constexpr std::string_view kFigureOffered = "Поступило: %1";
inline constexpr std::string_view kFigureRefused = "Отказано (вход занят): %1";
inline constexpr std::string_view kFigureAccepted = "Принято: %1";
inline constexpr std::string_view kFigureDropped = "Потеряно в конфликтах: %1";
inline constexpr std::string_view kFigureReadOut = "Выведено: %1";
inline constexpr std::string_view kNoValue = "—";
// Has a space on both sides to stand between a mean and its half-width.
inline constexpr std::string_view kPlusMinus = " ± ";
inline constexpr std::string_view kFigureThroughput = "Пропускная способность: %1";
// The two leading spaces set this line and the next under the measured throughput.
inline constexpr std::string_view kFigurePatel = "  по Пателю (без буфера): %1";
inline constexpr std::string_view kFigureCrossbar = "  коммутатор «каждый с каждым»: %1";
inline constexpr std::string_view kFigureDelay = "Средняя задержка: %1";
inline constexpr std::string_view kCyclesUnit = " цикл.";
inline constexpr std::string_view kFigureOccupancy = "Заполнение ступеней:";
inline constexpr std::string_view kFigurePermutationDone = "Перестановка выведена за %1 цикл.";
// Fits the time while PermutationCycles is still empty, before each placed packet has been read
// out or lost.
inline constexpr std::string_view kFigurePermutationOnWay = "Перестановка в пути…";
inline constexpr std::string_view kChartMeasured = "измерено";
inline constexpr std::string_view kChartPatel = "Патель";
inline constexpr std::string_view kChartCrossbar = "каждый с каждым";
inline constexpr std::string_view kChartCycleAxis = "цикл";
// Counted from the start because each point divides all read-outs so far by all cycles so far, so
// the curve settles instead of showing single cycles.
inline constexpr std::string_view kChartTitle = "Пропускная способность с начала счёта";
inline constexpr std::string_view kChartName = "График пропускной способности";

}  // namespace banyan::lab::texts
