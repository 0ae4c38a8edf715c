/*
 * Turns one macro list of Russian interface strings into compile-time constants, and leaves the
 * list itself usable for a second expansion with another X. Macros ignore namespaces, so
 * BANYAN_LAB_TEXTS stays visible to whoever includes the header, while the helper that declares
 * the constants is undefined right after use. The array of fabric labels is built from those
 * constants, so it has to follow the expansion, and its order decides which label an index yields.
 * Some texts are fragments to be joined to others: those that open with a space follow a finished
 * sentence, and those that open with a colon follow a subject.
 */
#pragma once

#include <string_view>

// The lab's own texts, shared by the desktop window and the page; "&" marks
// a control's mnemonic, and %1, %2 the numbers a text is filled with.
namespace banyan::lab::texts {

// Every text as X(name, text), so that one list declares them and the page
// receives them all.
// A table, one text a line, however long.
// clang-format off
#define BANYAN_LAB_TEXTS(X) \
  X(kTitle, "Баньян под нагрузкой") \
  X(kViewName, "Схема сети") \
  X(kViewDescription, \
    "Сеть после последнего цикла: провод с пакетом окрашен в цвет выхода, куда пакет идёт; " \
    "пакет у входа элемента отмечен квадратом, ждущий — квадратом в рамке, потерянный — красным крестом.") \
  X(kLogLabel, "&Журнал:") \
  X(kLogName, "Журнал") \
  X(kLogDescription, "События каждого цикла для сетей до 8×8, словами основного окна") \
  X(kNetworkBox, "Сеть") \
  X(kStagesName, "Число ступеней") \
  X(kStagesDescription, "Сеть k^n×k^n, до 64×64: от 1 до 6 ступеней элементов 2×2, до 3 — 4×4, до 2 — 8×8") \
  X(kStagesLabel, "&Ступеней:") \
  X(kFabricName, "Тип сети") \
  X(kFabricLabel, "&Тип сети:") \
  X(kFabricBanyan, "из элементов") \
  X(kFabricCrossbar, "коммутатор без буферов") \
  X(kFabricCrossbarInput, "коммутатор, очереди на входах") \
  X(kFabricCrossbarOutput, "коммутатор, очереди на выходах") \
  X(kFabricBatcher, "Бэтчер и баньян") \
  X(kFabricVoq, "коммутатор, очереди по выходам") \
  X(kFabricBenes, "сеть Бенеша") \
  X(kFabricClos, "сеть Клоза") \
  X(kClosLabel, "&Сеть Клоза (m,n,r):") \
  X(kRadixName, "Размер элемента") \
  X(kRadixLabel, "&Элементы:") \
  X(kRadixItem, "%1×%1") \
  X(kWiringName, "Соединение ступеней") \
  X(kWiringLabel, "Соедин&ения:") \
  X(kWiringBanyan, "баньян") \
  X(kWiringOmega, "омега") \
  X(kWiringBaseline, "базовая") \
  X(kWiringButterfly, "бабочка") \
  X(kBufferQueue, "очередь на %1 пак.") \
  X(kBufferSingle, "на один пакет") \
  X(kBufferNone, "нет (проигравший теряется)") \
  X(kBufferName, "Буфер элемента") \
  X(kNotApplicable, "не применяется") \
  X(kBufferLabel, "&Буфер:") \
  X(kPriorityAlternate, "чередующийся") \
  X(kPriorityRandom, "случайный") \
  X(kPriorityName, "Приоритет при конфликте") \
  X(kPriorityLabel, "&Приоритет:") \
  X(kLoadName, "Нагрузка") \
  X(kLoadDescription, "Вероятность, что на вход в цикле поступит пакет, от 0 до 1") \
  X(kLoadLabel, "&Нагрузка p:") \
  X(kPatternUniform, "равномерный") \
  X(kPatternPermutation, "перестановка в каждом цикле") \
  X(kPatternHotspot, "горячая точка") \
  X(kPatternBursty, "пачками") \
  X(kPatternDiagonal, "диагональ (2/3 и 1/3)") \
  X(kPatternUnbalanced, "доля на свой выход") \
  X(kBurstName, "Средняя длина пачки пакетов на один выход") \
  X(kBurstLabel, "Пачка, пакетов:") \
  X(kOwnShareLabel, "Доля на свой выход:") \
  X(kPatternName, "Адреса пакетов") \
  X(kPatternLabel, "&Адреса:") \
  X(kHotFractionName, "Доля пакетов на горячий выход") \
  X(kHotFractionLabel, "&Доля на выход:") \
  X(kHotOutputName, "Номер горячего выхода") \
  X(kHotOutputLabel, "Горячий &выход:") \
  X(kSchedulerName, "Планировщик коммутатора с очередями по выходам") \
  X(kSchedulerLabel, "Планиров&щик:") \
  X(kSchedulerPim, "PIM, случайный") \
  X(kSchedulerIslip, "iSLIP, по кругу") \
  X(kSchedulerRrm, "RRM, по кругу наивно") \
  X(kSchedulerMwm, "MWM, наибольший вес") \
  X(kSchedulerWavefront, "WFA, волновой арбитр") \
  X(kIterationsName, "Итераций запросов, разрешений и согласий в цикле") \
  X(kIterationsLabel, "Итераци&й:") \
  X(kSpeedupName, "Сопоставлений за цикл: ускорение коммутатора") \
  X(kSpeedupLabel, "Ускорение:") \
  X(kClosSwitchName, "Сеть Клоза: входов у каждого входного коммутатора, n") \
  X(kClosSwitchLabel, "Клоз, n:") \
  X(kClosMiddleName, "Сеть Клоза: средних коммутаторов, m; при m ≥ 2n − 1 сеть не блокируется") \
  X(kClosMiddleLabel, "Клоз, m:") \
  X(kSeedName, "Начальное число случайного потока") \
  X(kSeedLabel, "&Зерно:") \
  X(kPermutationBox, "Перестановка вручную") \
  X(kIdentity, "тождественная") \
  X(kBitReversal, "обращение битов") \
  X(kPerfectShuffle, "идеальная тасовка") \
  X(kRandomPermutation, "случайная") \
  X(kPermutationsName, "Готовая перестановка") \
  X(kPermutationsLabel, "&Готовая:") \
  X(kPlaceChosen, "По&местить") \
  X(kPlaceChosenDescription, "Выключает поток пакетов и ставит по пакету на каждый вход") \
  X(kTypedName, "Перестановка списком") \
  X(kTypedDescription, \
    "Номера выходов для входов 0, 1, 2 и далее, через пробел или запятую; «-» — вход без пакета") \
  X(kPlaceTyped, "Поместить спис&ок") \
  X(kTypedLabel, "Сп&исок выходов:") \
  X(kMessageName, "Сообщение") \
  X(kControlsBox, "Ход") \
  X(kStep, "&Шаг (F6)") \
  X(kStepDescription, "Один пакетный цикл") \
  X(kStepBack, "Шаг назад (Shift+F6)") \
  X(kStepBackDescription, "Сеть, показатели и журнал — как циклом раньше; последние 128 циклов и больше") \
  X(kSteppedBack, "Назад к циклу %1") \
  X(kNoStepBack, "Назад некуда: сеть начата заново или пройдено 128 циклов назад") \
  X(kRun, "П&уск (F5)") \
  X(kReset, "Сб&рос (Ctrl+R)") \
  X(kResetDescription, "Пустая сеть, счётчики и приоритеты сброшены") \
  X(kSpeedName, "Скорость") \
  X(kSpeedToolTip, "Ctrl+↑ быстрее, Ctrl+↓ медленнее") \
  X(kSpeedLabel, "С&корость:") \
  X(kFastest, "как можно быстрее") \
  X(kCyclesPerSecond, "%1 цикл./с") \
  X(kFiguresBox, "Показатели") \
  X(kFiguresDescription, "Показатели сети с начала счёта") \
  X(kSettingsChanged, "Настройки изменены: сеть опустошена, счёт начат заново.") \
  X(kCatchingUp, "Сценарий открывается: цикл %1 из %2") \
  X(kCatchUpName, "Ход открытия сценария") \
  X(kStopCatchingUp, "Остановить") \
  X(kStopCatchingUpDescription, "Оставляет сеть на цикле, до которого она дошла; клавиша Esc") \
  X(kCatchUpStopped, "Открытие остановлено на цикле %1 из %2: сеть такова, какой была в этом цикле.") \
  X(kPause, "Па&уза (F5)") \
  X(kResetDone, "Сеть пуста, счётчики и приоритеты сброшены.") \
  X(kNetworkUnchanged, " Сеть не изменена.") \
  X(kPasses, "Перестановка проходит сеть без единого конфликта.") \
  X(kBoardButton, "Маршруты вручную (F9)") \
  X(kBoardDescription, "Схема для прокладки вручную: щёлкните вход, затем выход — соединение; щёлкните элемент — прямо или накрест") \
  X(kBoardCheck, "Проверить настройки") \
  X(kBoardStep, "Шаг алгоритма (F8)") \
  X(kBoardBlocking, "Блокирующая последовательность") \
  X(kClosCalled, "Вызов: вход %1 → выход %2 через %3") \
  X(kClosReleased, "Вызов входа %1 (на выход %2) снят, %3 у них свободен") \
  X(kClosBlocked, "Вызов вход %1 → выход %2 блокирован: у %3 заняты %4, у %5 — %6; ни один средний коммутатор не свободен у обоих. «Настроить алгоритмом» переставит соединения.") \
  X(kClosOutputBusy, "Выход %1 уже занят вызовом входа %2") \
  X(kClosMoved, "Перестановка соединений (Полл): %1; вызов вход %2 → выход %3 через %4.") \
  X(kClosMove, "вход %1: %2 → %3") \
  X(kClosRecoloured, "Все вызовы проложены заново раскраской рёбер (Кёниг): %1 на %2 средних коммутаторах.") \
  X(kClosColourStep, "Вход %1 → выход %2: у %3 свободен %4, у %5 — %6; %7.") \
  X(kClosColourCommon, "общий — он и взят") \
  X(kClosColourSwap, "цепь %1/%2 от %3 перекрашена (входы %4), взят %1") \
  X(kClosColourDone, "Раскраска закончена: каждый вызов на своём среднем коммутаторе.") \
  X(kClosBlockedJoins, "Блокированный вызов вход %1 → выход %2 раскрашивается вместе с остальными: когда все вызовы прокладываются заново, проходит и он.") \
  X(kClosStrictCheck, "Вызовов: %1. m = %2 ≥ 2n − 1 = %3: ни один вызов не блокируется (Клоз, 1953).") \
  X(kClosRearrangeableCheck, "Вызовов: %1. n = %2 ≤ m = %3 < 2n − 1 = %4: вызов может блокироваться, но всякая перестановка проходит, если переставлять соединения (Слепян — Дугид).") \
  X(kClosNeverBlocks, "При m ≥ 2n − 1 вызов не блокируется никогда (Клоз, 1953): блокирующей последовательности нет.") \
  X(kClosSequence, "Вызовы по очереди: %1 — и вызов вход %2 → выход %3 блокирован. «Настроить алгоритмом» переставит соединения.") \
  X(kClosCallStep, "+%1→%2") \
  X(kClosCallThrough, "+%1→%2 через %3") \
  X(kClosBoundState, "Правило «наименьший свободный средний коммутатор» за %1 случайных вызовов ни одного не заблокировало, но граница Клоза точна и здесь, m = %2 < 2n − 1 = %3: вызовы на средних коммутаторах, выбранных, чтобы заблокировать (%4).") \
  X(kClosReleaseStep, "−%1") \
  X(kClosInputTo, "Вход %1 → выход %2 через %3") \
  X(kClosNone, "нет") \
  X(kLoopStart, "Ступени %1–%2, новая петля: %3 — в верхнюю половину: %4.") \
  X(kLoopInputPartner, "%3 делит с ним входной элемент — в нижнюю половину: %4.") \
  X(kLoopOutputPartner, "%3 идёт в тот же выходной элемент — в верхнюю половину: %4.") \
  X(kLoopLast, "Ступень %1, один элемент: %3 ставит %4.") \
  X(kLoopPacket, "пакет входа %1 (на выход %2)") \
  X(kLoopEmptyInput, "пустой вход (к свободному выходу %1)") \
  X(kLoopDone, "Алгоритм закончен: все элементы настроены, перестановка проходит.") \
  X(kDigitStep, "%1 идёт по цифрам адреса %2: %3.") \
  X(kSettingStraight, "%1 прямо") \
  X(kSettingCrossed, "%1 накрест") \
  X(kBoardSolve, "Настроить алгоритмом") \
  X(kBoardClear, "Очистить схему") \
  X(kBoardNone, "Маршруты вручную прокладываются в сетях из элементов 2×2 и в сети Бенеша") \
  X(kBoardOff, "Схема сети под нагрузкой") \
  X(kBoardOn, "Маршруты вручную: щёлкните вход, затем его выход; щёлкните элемент, чтобы повернуть его. Стрелки и Enter — то же с клавиатуры.") \
  X(kBoardInputChosen, "Вход %1 выбран: теперь его выход") \
  X(kBoardInputLetGo, "Вход %1 больше не выбран") \
  X(kBoardConnected, "Вход %1 → выход %2") \
  X(kBoardDisconnected, "Соединение входа %1 с выходом %2 снято; вход выбран, теперь его выход") \
  X(kBoardNoInputChosen, "Сначала вход, затем выход") \
  X(kBoardStraight, "%1: прямо") \
  X(kBoardCrossed, "%1: накрест") \
  X(kBoardInput, "Вход %1") \
  X(kBoardInputTo, "Вход %1 → выход %2, приходит на %3") \
  X(kBoardOutput, "Выход %1") \
  X(kBoardOutputFrom, "Выход %1 ← вход %2") \
  X(kBoardNothingDrawn, "Перестановки ещё нет: щёлкните вход, затем его выход.") \
  X(kBoardRight, "Настройки верны: каждый пакет приходит на свой выход.") \
  X(kBoardFault, "Не так: %1 уводит пакет входа %2 туда, откуда выхода %3 уже не достичь.") \
  X(kBoardImpossibleAfter, "А невозможной настройка стала раньше, на %1: после него ни одна настройка остальных элементов этой перестановки не даёт.") \
  X(kBoardSolved, "Настройки элементов — по алгоритму сети.") \
  X(kBoardBlocked, "Баньян не пропускает эту перестановку: верных настроек нет. %1") \
  X(kBlocks, "Перестановка блокируется: в пути пакеты спорят за выход элемента.") \
  X(kPlacedOf, " Поставлено пакетов: %1 из %2 (остальные входы заняты).") \
  X(kLogSmallOnly, "Журнал ведётся для сетей до 8×8.") \
  X(kLogSlowOnly, "Журнал ведётся при скорости до %1 циклов в секунду.") \
  X(kFigureNetwork, "Сеть %1×%1, цикл %2") \
  X(kFigureBenesSize, "  элементов 2×2: %1, точек коммутации: %2 (у коммутатора N×N — %3)") \
  X(kFigureClosSize, "  C(%1, %2, %3), точек коммутации: %4 (у коммутатора N×N — %5)") \
  X(kFigureClosStrict, "  m ≥ 2n − 1: не блокируется никогда") \
  X(kFigureClosRearrangeable, "  n ≤ m < 2n − 1: перестраиваемая, может блокировать без перестановки соединений") \
  X(kFigureOffered, "Поступило: %1") \
  X(kFigureRefused, "Отказано (вход занят): %1") \
  X(kFigureAccepted, "Принято: %1") \
  X(kFigureDropped, "Потеряно в конфликтах: %1") \
  X(kFigureReadOut, "Выведено: %1") \
  X(kNoValue, "—") \
  X(kPlusMinus, " ± ") \
  X(kFigureThroughput, "Пропускная способность: %1") \
  X(kFigurePatel, "  по Пателю (без буфера): %1") \
  X(kFigureCrossbar, "  коммутатор «каждый с каждым»: %1") \
  X(kFigureCrossbarOwn, "  теория (без буфера): %1") \
  X(kFigureHeadOfLine, "  предел 2 − √2 при большом N: %1") \
  X(kFigureOutputQueued, "  теория (вся нагрузка): %1") \
  X(kFigurePimOne, "  PIM за одну итерацию при полных очередях: %1") \
  X(kFigureRefusalsBend, "  отказано %1 % предложенных: задержка — только принятых пакетов, и сравнение с теорией и с другими сетями этим искажено") \
  X(kFigureHotSpotBound, "  предел горячей точки 1/(1 + F(N − 1)): %1") \
  X(kFigureHotSpotOutputs, "  теория (горячая точка): %1") \
  X(kChartHotSpotBound, "предел горячей точки") \
  X(kChartTheory, "теория") \
  X(kChartHeadOfLine, "предел 2 − √2") \
  X(kChartOffered, "нагрузка") \
  X(kFigureDelay, "Средняя задержка: %1") \
  X(kFigureDelayQuantiles, "  медиана %1, у 90 % — до %2, у 99 % — до %3 цикл.") \
  X(kFigureRecent, "  за последние %1 цикл.: %2") \
  X(kFigureLostPerStage, "  по ступеням: %1") \
  X(kStageWord, "ступень ") \
  X(kCrossbarHeader, "коммутатор %1×%1") \
  X(kVoqHeader, "коммутатор %1×%1, очереди по выходам") \
  X(kSorterHeader, "сортировщик") \
  X(kInputsHeader, "очереди входов") \
  X(kClosInputsHeader, "входные %1×%2") \
  X(kClosMiddleHeader, "средние %1×%1") \
  X(kClosOutputsHeader, "выходные %1×%2") \
  X(kClosInputSwitch, "вх%1") \
  X(kClosMiddleSwitch, "ср%1") \
  X(kClosOutputSwitch, "вых%1") \
  X(kCyclesUnit, " цикл.") \
  X(kFigureOccupancy, "Заполнение ступеней:") \
  X(kFigureQueueLength, "Средняя длина очереди выхода:") \
  X(kPacketsUnit, " пак.") \
  X(kFigurePermutationDone, "Перестановка выведена за %1 цикл.") \
  X(kFigurePermutationLost, "Перестановка: выведено %1 из %2, потеряно %3, за %4 цикл.") \
  X(kFirstConflict, " Первый конфликт: в цикле %1 в %2 пакеты со входов %3 и %4 хотят на выход %5.") \
  X(kTrafficTurnedOff, " Поток пакетов выключен: нагрузка 0.") \
  X(kLogElementTransfer, ": передан пакет с %1 входа на %2 выход") \
  X(kLogElementBlocked, ": заблокирован входной контакт %1. Пакет ожидает в буфере.") \
  X(kLogElementLost, ": пакет с входного контакта %1 потерян: буфера нет.") \
  X(kLogCrossbarTransfer, "Вход %1: пакет передан на выход %2.") \
  X(kLogQueueTransfer, "Очередь выхода %1: пакет передан на выход.") \
  X(kLogCrossbarWaits, "Вход %1: пакет ждёт в очереди: выход %2 отдан другому.") \
  X(kLogCrossbarLost, "Вход %1: пакет на выход %2 потерян: выход отдан другому, буфера нет.") \
  X(kLogCrossbarReadOut, "Выход %1: пакет [%2] считан.") \
  X(kLogCycle, "Цикл %1: поступило пакетов %2, отказано %3") \
  X(kLogIteration, "Итерация %1.") \
  X(kGrantPointer, "р→%1") \
  X(kAcceptPointer, "с→%1") \
  X(kPhaseButton, "Фаза (F7)") \
  X(kElementRowStage, "КЭ%1.%2") \
  X(kWhyNoPhase, "Фазы сопоставления есть только у кроссбара с очередями по выходам на входах") \
  X(kWhyNoStepBack, "Назад некуда: сеть только что начала с пустой") \
  X(kWhyNoBoard, "Вручную настраиваются сети из элементов 2×2, сеть Бенеша и сеть Клоза") \
  X(kWhyBoardClosed, "Сначала откройте схему вручную (F9)") \
  X(kWhyNoBlocking, "Блокирующая последовательность — у сети Клоза") \
  X(kPhaseDescription, "Показывает следующую фазу сопоставления: запросы, разрешения, согласия; после последней — цикл") \
  X(kLegendPhases, "по фазам (F7): пунктир — запросы, тонкая линия — разрешение выхода, толстая — согласие; р→ и с→ — указатели разрешений и согласий") \
  X(kLogRequest, "Вход %1: запрос на выходы %2") \
  X(kLogRequestOne, "Вход %1: запрос на выход %2") \
  X(kLogPhasesOf, "Сопоставление цикла %1 по фазам:") \
  X(kLogWholeMatching, "%1 находит сопоставление сразу, без фаз: %2.") \
  X(kLogWholeMatchingPair, "вход %1 → выход %2 (в очереди %3)") \
  X(kLogGrant, "Выход %1: разрешение входу %2") \
  X(kLogAccept, "Вход %1: принято разрешение выхода %2") \
  X(kLogPlaced, "Поставлена перестановка (выходы входов 0, 1, 2, …): %1") \
  X(kFigurePermutationOnWay, "Перестановка в пути…") \
  X(kChartMeasured, "измерено") \
  X(kChartPatel, "Патель") \
  X(kChartCrossbar, "каждый с каждым") \
  X(kChartPimOne, "PIM, одна итерация") \
  X(kChartCycleAxis, "цикл") \
  X(kChartTitle, "Пропускная способность с начала счёта") \
  X(kChartName, "График пропускной способности") \
  X(kInspectPacket, "Пакет со входа %1 на выход %2 = %3 (в скобках — пройденные биты: %4 из %5), возраст %6 цикл.") \
  X(kInspectPacketWhole, "Пакет со входа %1 на выход %2 = %3, возраст %4 цикл.") \
  X(kInspectQueuePlace, " В очереди %1-й.") \
  X(kViewKeys, "Стрелки — от пакета к пакету, Enter — выделить пакеты его выхода, Esc — снять выделение.") \
  X(kNoPacketShown, "В сети нет пакетов.") \
  X(kHistogramTitle, "Задержки выведенных пакетов: доля каждой") \
  X(kHistogramAxis, "задержка, цикл.") \
  X(kHistogramName, "Гистограмма задержек") \
  X(kChartTab, "Пропускная способность") \
  X(kHistogramTab, "Задержки") \
  X(kMenuFile, "&Файл") \
  X(kOpenScenario, "&Открыть сценарий…") \
  X(kSaveScenario, "&Сохранить сценарий…") \
  X(kSavePicture, "Сохранить с&хему (PNG, SVG)…") \
  X(kSavePicturePng, "Сохранить схему (PNG)") \
  X(kSavePictureSvg, "Сохранить схему (SVG)") \
  X(kSaveChartPng, "Сохранить график (PNG)") \
  X(kSaveChart, "Сохранить &график (PNG, SVG)…") \
  X(kSaveFigures, "Сохранить &показатели (CSV)…") \
  X(kSaveHistory, "Сохранить &ход пропускной способности (CSV)…") \
  X(kSaveLog, "Сохранить &журнал…") \
  X(kQuit, "&Закрыть") \
  X(kMenuLectures, "&Лекция") \
  X(kMenuView, "Вид") \
  X(kColourByDigit, "&Цвет пакета — по цифре адреса, по которой его направит элемент") \
  X(kPictureOnly, "&Только схема, без колонок") \
  X(kZoomIn, "&Крупнее") \
  X(kZoomOut, "&Мельче") \
  X(kZoomReset, "&Обычный размер") \
  X(kMenuHelp, "Справка") \
  X(kHelpItem, "Условные обозначения и клавиши (F1)") \
  X(kHelpTitle, "Условные обозначения и клавиши") \
  X(kScenarioFiles, "Сценарии (*.txt)") \
  X(kPictureFiles, "Рисунки (*.png *.svg)") \
  X(kTableFiles, "Таблицы (*.csv)") \
  X(kTextFiles, "Текст (*.txt)") \
  X(kSaved, "Сохранено: %1") \
  X(kNotSaved, "Не сохранено: %1: %2") \
  X(kOpened, "Открыт сценарий: %1") \
  X(kNotOpened, "Сценарий не открыт: %1: %2") \
  X(kFileUnreadable, "файл не читается или больше сценария (64 КиБ)") \
  X(kNotLabScenario, "это не сценарий лаборатории (view=lab)") \
  X(kHelpKeysPage, \
    "F6 — шаг; Shift+F6 — шаг назад; F7 — фаза сопоставления очередей по выходам; F5 — пуск и пауза; Ctrl+R — сброс; " \
    "Ctrl+↑ и Ctrl+↓ — скорость; F1 — эта справка; " \
    "Ctrl++ и Ctrl+− — крупнее и мельче (масштаб браузера), Ctrl+0 — обычный. " \
    "«Лекция» открывает готовые сценарии, кнопки справа сохраняют схему, показатели и журнал, " \
    "«Ссылка на это состояние» — сценарий целиком.") \
  X(kLegendBusyWire, "провод, по которому в последнем цикле прошёл пакет, — цвета выхода, куда пакет идёт") \
  X(kLegendFreeWire, "провод без пакета") \
  X(kLegendPacket, "пакет у входа элемента; в очереди голова — справа, у выхода") \
  X(kLegendDigits, "«по цифре»: цвет цифры адреса 0 … 7, по которой пакет пойдёт в следующем элементе") \
  X(kLegendHighlight, "щелчок по пакету: пакеты его выхода в цвете, остальные серые; ещё щелчок — все снова в цвете") \
  X(kLegendMore, "очередь выхода длиннее, чем помещается: «+N» — сколько пакетов ждут ещё") \
  X(kLegendCrossbar, "коммутатор «каждый с каждым»: одна коробка, линия через неё — пакет на выход") \
  X(kLegendSorter, "сортировщик Бэтчера перед баньяном: из него пакеты идут по порядку адресов") \
  X(kLegendBenes, "сеть Бенеша и сеть Клоза: каждый цикл пакеты, получившие выход, прокладываются заново; серым — настройка элемента, через который пакет не шёл") \
  X(kLegendBoard, "маршруты вручную (F9): рамка — выбранный вход; крест у выхода — пакет пришёл не на свой выход; красная рамка у выхода элемента — там пакеты, идущие по адресу, встретятся в баньяне; пунктир — вызов, ещё не проложенный или блокированный") \
  X(kLegendVoq, "очереди по выходам: у входа клетка на каждый выход, в цвете выхода, пока в ней есть пакеты") \
  X(kLegendWaiting, "пакет ждёт: в последнем цикле его не пропустили — конфликт или занятый путь дальше") \
  X(kLegendFreeSlot, "свободное место в очереди") \
  X(kLegendBar, "длинная очередь: серым — насколько она полна") \
  X(kLegendRequest, "куда просится пакет в следующем цикле; две линии к одному выходу — конфликт") \
  X(kLegendLost, "пакет потерян в этом цикле: буфера нет") \
  X(kLegendOutput, "цвет выхода, его номер в двоичном виде и число выведенных пакетов") \
  X(kHelpKeys, \
    "F6 — шаг; Shift+F6 — шаг назад; F7 — фаза сопоставления очередей по выходам; F5 — пуск и пауза; Ctrl+R — сброс; " \
    "Ctrl+↑ и Ctrl+↓ — скорость; " \
    "Ctrl+O — открыть сценарий; Ctrl+S — сохранить его; F1 — эта справка; Ctrl+Q — закрыть; " \
    "Ctrl++ и Ctrl+− — схема крупнее и мельче, Ctrl+0 — обычный размер; F11 — только схема, без колонок. " \
    "Меню «Лекция» открывает готовые сценарии, «Файл» сохраняет схему, график, показатели и журнал.")
// clang-format on

#define BANYAN_DECLARE_TEXT(name, text) inline constexpr std::string_view name = text;
// Each entry becomes one definition: X(kQuit, "&Закрыть") yields an inline constexpr string_view
// named kQuit, and a name used twice fails to compile. Neighbouring literals join into one text,
// while a comma outside the quotes would split the argument. Lines are spliced before comments are
// removed, so a // comment inside the list would swallow all that follows it. Keep the placeholder
// numbers when rewording: kLoopInputPartner uses just %3 and %4, matching their places in
// kLoopStart. A literal percent sign is followed by a space, as in "90 % —", so it does not read
// as a placeholder.
BANYAN_LAB_TEXTS(BANYAN_DECLARE_TEXT)
#undef BANYAN_DECLARE_TEXT

// Each fabric's label, by the number of its kind, as the lab's list and the
// study's form name it.
inline constexpr std::string_view kFabricLabels[] = {
    kFabricBanyan,  kFabricCrossbar, kFabricCrossbarInput, kFabricCrossbarOutput,
    kFabricBatcher, kFabricVoq,      kFabricBenes,         kFabricClos};

}  // namespace banyan::lab::texts
