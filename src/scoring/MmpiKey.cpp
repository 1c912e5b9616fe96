// The MMPI scoring key. Each scale keys items with answer 1 (the first variant, "true") and with
// answer 2 (the second, "false").
//
// Sources of the item lists (group-form numbering, items 1 to 566):
// - F and Dy: the published keys, item for item.
// - A, Es, Hs and D: the published keys shortened to the program's counts by leaving out the
//   highest-numbered items of the direction that is too long (A: 518 of the "true" items and its one
//   "false" item 379; Es: "false" 561; Hs: "false" 274 and 281; D: "false" 296).
// - D2, Hy2 and Hy5: the program's own lists.
// - Hy: items of the full clinical hysteria scale shared with neither Hs nor D, lowest-numbered first.
// - Do: the lowest-numbered items of the 28-item dominance form.
// - All other scales: composed by tools/compose_mmpi_key.py so that the key as a whole has the
//   instrument's counts and overlaps. They are not clinical keys.
#include "MmpiKey.h"

namespace {

// clang-format off
// Items keyed with answer 1 (k<scale>Ans1) and with answer 2 (k<scale>Ans2), as printed by
// tools/compose_mmpi_key.py.
constexpr int kAAns1[] = {32, 41, 67, 76, 94, 138, 147, 236, 259, 267, 278, 301, 305, 321, 337, 343, 344, 345, 356, 359,
    374, 382, 383, 384, 389, 396, 397, 411, 414, 418, 431, 443, 465, 499, 511, 544, 555};
// Each array reaches its MmpiKey row as a std::span, which takes its length from the array, so
// adding or dropping an item changes what the scale counts but not its divisor, which the row
// holds apart. Ac has 4 items keyed with answer 1 here and 14 keyed with answer 2 on the next
// line, 18 in all, matching its divisor of 18.
constexpr int kAcAns1[] = {52, 193, 300, 565};
// Item 67 is keyed with answer 2 here, while A, D and Dy key it with answer 1, so the same answer
// to it weighs in opposite directions on these scales.
constexpr int kAcAns2[] = {24, 67, 70, 95, 224, 234, 277, 280, 317, 331, 380, 390, 425, 453};
// Ca has 7 items here and 19 on the next line, 26 in all, its divisor.
constexpr int kCaAns1[] = {133, 227, 234, 304, 306, 523, 549};
constexpr int kCaAns2[] = {22, 25, 36, 78, 106, 125, 213, 243, 271, 315, 364, 380, 386, 395, 406, 411, 468, 483, 548};
// Ag has 47 items keyed with answer 1 here and 90 keyed with answer 2 below, 137 in all, while its
// row divides by 139. It is one of the five scales whose divisor is not its item count.
constexpr int kAgAns1[] = {39, 40, 51, 106, 132, 144, 151, 159, 174, 194, 223, 224, 228, 237, 239, 245, 246, 255, 265,
    269, 274, 278, 288, 290, 298, 300, 314, 320, 330, 349, 378, 386, 415, 417, 418, 419, 420, 423, 443, 485, 507, 509,
    510, 515, 520, 535, 559};
constexpr int kAgAns2[] = {3, 7, 30, 33, 43, 47, 52, 54, 58, 69, 76, 85, 88, 93, 97, 100, 103, 122, 130, 135, 137, 147,
    154, 157, 178, 183, 188, 210, 213, 215, 216, 220, 229, 234, 240, 241, 248, 253, 257, 260, 261, 262, 272, 285, 292,
    295, 303, 319, 321, 324, 326, 327, 329, 332, 335, 336, 339, 348, 354, 361, 367, 368, 380, 382, 388, 390, 402, 406,
    428, 433, 438, 451, 457, 464, 466, 472, 473, 475, 481, 482, 491, 492, 494, 512, 518, 528, 544, 555, 563, 565};
// Ap has 18 items plus 23 on the next list, 41 in all, its divisor.
constexpr int kApAns1[] = {52, 59, 72, 78, 84, 100, 138, 200, 214, 215, 222, 249, 299, 323, 341, 458, 522, 545};
constexpr int kApAns2[] = {58, 77, 88, 89, 144, 156, 175, 216, 233, 245, 246, 258, 270, 359, 382, 401, 403, 430, 471,
    478, 513, 524, 535};
// Ar has 21 items plus 25 on the next list, 46 in all, its divisor.
constexpr int kArAns1[] = {4, 7, 33, 41, 127, 141, 154, 194, 207, 219, 287, 350, 367, 412, 452, 477, 525, 526, 535, 540,
    560};
constexpr int kArAns2[] = {20, 52, 67, 74, 87, 109, 121, 126, 136, 142, 155, 157, 161, 204, 295, 296, 317, 341, 368,
    382, 405, 435, 466, 529, 565};
// Cn has 28 items plus 22 on the next list, 50 in all, its divisor.
constexpr int kCnAns1[] = {8, 24, 36, 63, 76, 79, 84, 103, 108, 163, 169, 187, 188, 248, 251, 292, 296, 378, 397, 398,
    415, 428, 452, 480, 502, 509, 550, 565};
constexpr int kCnAns2[] = {50, 55, 85, 113, 152, 162, 170, 176, 177, 207, 257, 264, 326, 351, 372, 393, 418, 449, 468,
    473, 530, 556};
// Cp has 12 items plus 10 on the next line, 22 in all, its divisor. Its row also marks the value
// as held in single precision.
constexpr int kCpAns1[] = {42, 161, 193, 237, 254, 337, 364, 435, 443, 452, 514, 550};
constexpr int kCpAns2[] = {126, 131, 231, 241, 295, 388, 441, 461, 524, 538};
// Cs has 8 items here and 41 on the next list, 49 in all, while its row divides by 50.
constexpr int kCsAns1[] = {28, 145, 181, 278, 330, 491, 498, 555};
constexpr int kCsAns2[] = {4, 17, 36, 60, 66, 81, 108, 140, 183, 185, 204, 209, 224, 231, 243, 253, 258, 262, 265, 314,
    316, 326, 333, 373, 412, 418, 425, 435, 436, 475, 478, 482, 483, 489, 506, 538, 550, 551, 554, 557, 559};
// D has 20 items keyed with answer 1 and 39 keyed with answer 2, 59 in all, against a divisor of
// 60.
constexpr int kDAns1[] = {5, 32, 41, 43, 52, 67, 86, 104, 130, 138, 142, 158, 159, 182, 189, 193, 236, 259, 288, 290};
constexpr int kDAns2[] = {2, 8, 9, 18, 30, 36, 39, 46, 51, 57, 58, 64, 80, 88, 89, 95, 98, 107, 122, 131, 145, 152, 153,
    154, 155, 160, 178, 191, 207, 208, 233, 241, 242, 248, 263, 270, 271, 272, 285};
// Every D2 item also keys D. Eleven of the answer-2 items below keep D's direction, but 259 is
// keyed with answer 2 in D2 and with answer 1 in D. With 3 items here and 12 below, D2 has 15, its
// divisor.
constexpr int kD2Ans1[] = {41, 52, 182};
constexpr int kD2Ans2[] = {8, 30, 39, 57, 64, 89, 95, 145, 207, 208, 233, 259};
// Do has 5 items plus 11 on the next line, 16 in all, its divisor.
constexpr int kDoAns1[] = {64, 229, 255, 270, 368};
constexpr int kDoAns2[] = {32, 61, 82, 86, 94, 186, 223, 224, 240, 249, 250};
// Dy has 49 items keyed with answer 1 and 8 keyed with answer 2, 57 in all, its divisor.
constexpr int kDyAns1[] = {19, 21, 24, 41, 63, 67, 70, 82, 86, 98, 100, 138, 141, 158, 165, 180, 189, 201, 212, 236,
    239, 259, 267, 304, 305, 321, 337, 338, 343, 357, 361, 362, 375, 382, 383, 390, 394, 397, 398, 408, 443, 487, 488,
    489, 509, 531, 549, 554, 564};
constexpr int kDyAns2[] = {9, 79, 107, 163, 170, 193, 264, 369};
// Em has 25 items plus 23 on the next list, 48 in all, its divisor.
constexpr int kEmAns1[] = {7, 10, 15, 24, 53, 82, 112, 160, 161, 165, 170, 182, 207, 224, 248, 297, 310, 339, 419, 453,
    465, 488, 501, 511, 534};
constexpr int kEmAns2[] = {25, 51, 84, 141, 176, 219, 223, 238, 242, 272, 278, 280, 284, 302, 303, 357, 363, 395, 438,
    487, 528, 554, 558};
// Es has 25 items plus 42 on the next list, 67 in all, its divisor. It is the last scale its row
// hands to routine 1.
constexpr int kEsAns1[] = {2, 36, 51, 95, 109, 153, 174, 181, 187, 192, 208, 221, 231, 234, 253, 270, 355, 367, 380,
    410, 421, 430, 458, 513, 515};
constexpr int kEsAns2[] = {14, 22, 32, 33, 34, 43, 48, 58, 62, 82, 94, 100, 132, 140, 189, 209, 217, 236, 241, 244, 251,
    261, 341, 344, 349, 359, 378, 384, 389, 420, 483, 488, 489, 494, 510, 525, 541, 544, 548, 554, 555, 559};
// Et is the first of the fifteen scales handed to routine 2 (ScoreMMPI2). Its 38 items here and 2
// below make its divisor of 40, and its value is held in single precision.
constexpr int kEtAns1[] = {2, 9, 18, 77, 104, 112, 139, 163, 188, 247, 288, 306, 309, 311, 312, 317, 333, 351, 358, 372,
    373, 383, 387, 391, 398, 412, 418, 435, 442, 447, 448, 459, 478, 483, 492, 495, 510, 516};
constexpr int kEtAns2[] = {147, 419};
// F has 44 items plus 20 on the next line, 64 in all, its divisor.
constexpr int kFAns1[] = {14, 27, 31, 34, 35, 40, 42, 48, 49, 50, 53, 56, 66, 85, 121, 123, 139, 146, 151, 156, 168,
    184, 197, 200, 202, 205, 206, 209, 210, 211, 215, 218, 227, 245, 246, 247, 252, 256, 269, 275, 286, 288, 291, 293};
constexpr int kFAns2[] = {17, 20, 54, 65, 75, 83, 112, 113, 115, 164, 169, 177, 185, 196, 199, 220, 257, 258, 272, 276};
// HL has 2 items plus 16 on the next line, 18 in all, its divisor. Item 379 below is keyed with
// answer 2 here and in Ie, but with answer 1 in Ho and Im.
constexpr int kHLAns1[] = {59, 103};
constexpr int kHLAns2[] = {67, 134, 152, 223, 269, 309, 319, 342, 378, 379, 401, 466, 487, 536, 539, 547};
// Ho has 47 items plus 3 on its answer-2 list, 50 in all, its divisor.
constexpr int kHoAns1[] = {5, 10, 32, 34, 44, 91, 111, 143, 144, 152, 168, 179, 190, 206, 210, 229, 239, 246, 269, 282,
    329, 335, 337, 358, 362, 364, 379, 380, 382, 399, 401, 410, 439, 442, 473, 484, 494, 496, 497, 502, 514, 530, 534,
    537, 540, 542, 548};
constexpr int kHoAns2[] = {188, 217, 536};
// Hs has 11 items plus 20 on the next line, 31 in all, its divisor.
constexpr int kHsAns1[] = {23, 29, 43, 62, 72, 108, 114, 125, 161, 189, 273};
constexpr int kHsAns2[] = {2, 3, 7, 9, 18, 51, 55, 63, 68, 103, 130, 153, 155, 163, 175, 188, 190, 192, 230, 243};
// Hy has 2 items plus 16 on the next line, 18 in all, its divisor.
constexpr int kHyAns1[] = {10, 253};
constexpr int kHyAns2[] = {6, 12, 26, 71, 93, 109, 124, 128, 129, 136, 137, 141, 147, 162, 170, 172};
// Hy2 shares its one answer-1 item, 253, with Hy, and six of its answer-2 items as well (26, 71,
// 93, 109, 124, 136). With 1 item here and 11 below, its divisor is 12.
constexpr int kHy2Ans1[] = {253};
constexpr int kHy2Ans2[] = {26, 71, 89, 93, 109, 124, 132, 136, 234, 265, 289};
// Hy5 keys items only with answer 2, so its row passes an empty span for answer 1. Five of its
// seven items (6, 12, 128, 129, 147) are also Hy's answer-2 items, and the seven make its divisor.
constexpr int kHy5Ans2[] = {6, 12, 30, 70, 128, 129, 147};
// Ie has 15 items plus 20 on the next list, 35 in all, its divisor. Its value is held in single
// precision.
constexpr int kIeAns1[] = {20, 28, 78, 155, 183, 234, 249, 303, 335, 363, 369, 478, 479, 498, 538};
constexpr int kIeAns2[] = {80, 104, 112, 118, 134, 194, 223, 265, 278, 315, 319, 339, 357, 376, 379, 397, 403, 448, 509,
    512};
// Im has 19 items plus 2 on the next line, 21 in all, its divisor.
constexpr int kImAns1[] = {31, 49, 71, 80, 82, 118, 130, 170, 199, 298, 337, 339, 356, 379, 396, 471, 474, 553, 560};
constexpr int kImAns2[] = {380, 420};
// In has the longest list: 154 items keyed with answer 1 plus 12 keyed with answer 2 below make
// 166, one more than its divisor of 165.
constexpr int kInAns1[] = {3, 22, 28, 29, 32, 34, 39, 42, 45, 47, 49, 56, 59, 62, 69, 77, 78, 83, 89, 90, 91, 92, 93,
    97, 111, 113, 114, 117, 120, 123, 130, 135, 136, 137, 139, 140, 147, 150, 167, 170, 172, 173, 178, 189, 193, 196,
    200, 209, 211, 214, 223, 224, 232, 237, 238, 240, 242, 243, 245, 247, 249, 252, 254, 257, 258, 267, 269, 271, 276,
    277, 281, 282, 285, 288, 289, 294, 303, 310, 315, 323, 324, 326, 334, 336, 339, 343, 350, 358, 360, 362, 372, 376,
    377, 381, 382, 383, 384, 386, 387, 393, 398, 399, 401, 403, 404, 407, 408, 410, 414, 420, 423, 424, 429, 436, 437,
    438, 441, 442, 447, 448, 451, 452, 454, 458, 461, 465, 467, 468, 474, 475, 478, 479, 480, 485, 489, 494, 500, 510,
    513, 514, 519, 522, 526, 528, 532, 533, 535, 537, 541, 546, 551, 557, 560, 565};
constexpr int kInAns2[] = {4, 11, 82, 164, 171, 210, 212, 260, 270, 272, 342, 481};
// Iq has 21 items keyed with answer 1 and 37 keyed with answer 2, 58 in all, while its row divides
// by 48.
constexpr int kIqAns1[] = {16, 40, 71, 110, 165, 190, 204, 239, 285, 306, 309, 361, 388, 427, 430, 438, 474, 502, 513,
    526, 564};
constexpr int kIqAns2[] = {17, 30, 32, 48, 55, 57, 59, 68, 97, 132, 134, 136, 152, 160, 164, 182, 194, 198, 219, 230,
    234, 238, 250, 305, 319, 355, 376, 384, 389, 392, 405, 487, 506, 509, 519, 538, 558};
// Lp has 13 items plus 36 on the next list, 49 in all, its divisor.
constexpr int kLpAns1[] = {68, 109, 286, 331, 343, 388, 475, 500, 506, 518, 535, 545, 551};
constexpr int kLpAns2[] = {15, 34, 54, 60, 69, 71, 77, 78, 145, 184, 196, 205, 222, 228, 234, 250, 255, 295, 309, 314,
    333, 339, 351, 369, 379, 381, 399, 401, 408, 410, 424, 440, 492, 503, 513, 542};
// Mp has 17 items plus 16 on the next line, 33 in all, its divisor.
constexpr int kMpAns1[] = {15, 40, 80, 130, 137, 149, 152, 156, 205, 218, 281, 295, 303, 311, 374, 397, 419};
constexpr int kMpAns2[] = {59, 79, 82, 99, 163, 199, 232, 262, 297, 306, 327, 376, 432, 460, 493, 550};
// N has 47 items plus 27 on the next list, 74 in all, its divisor, and its value is held in single
// precision. Item 565 keys N as it keys Ac, Ag, Ar, Cn and In, and like every list here this one
// runs in ascending item order.
constexpr int kNAns1[] = {7, 11, 15, 39, 42, 49, 54, 101, 127, 145, 150, 162, 168, 185, 214, 234, 238, 242, 259, 263,
    279, 283, 324, 330, 337, 343, 353, 356, 372, 375, 412, 425, 426, 447, 459, 468, 471, 482, 483, 489, 503, 511, 518,
    519, 538, 545, 565};
constexpr int kNAns2[] = {13, 32, 40, 56, 64, 93, 94, 136, 142, 163, 176, 206, 255, 273, 315, 317, 336, 355, 365, 394,
    399, 414, 424, 440, 475, 479, 537};
// clang-format on

} // namespace

// clang-format off
const std::array<MmpiScale, kMmpiScales> MmpiKey = {{
    // value, code, routine, keyed with answer 1, keyed with answer 2, divisor, single precision, source of the list
    {Sc::MMA,     "A",    1, kAAns1,       {},             37, false, MmpiKeySource::PublishedShortened},
    {Sc::MMAc,    "Ac",   1, kAcAns1,      kAcAns2,        18, false, MmpiKeySource::Composed},
    {Sc::MMCa,    "Ca",   1, kCaAns1,      kCaAns2,        26, false, MmpiKeySource::Composed},
    {Sc::MMAg,    "Ag",   1, kAgAns1,      kAgAns2,       139, false, MmpiKeySource::Composed},
    {Sc::MMAp,    "Ap",   1, kApAns1,      kApAns2,        41, false, MmpiKeySource::Composed},
    {Sc::MMAr,    "Ar",   1, kArAns1,      kArAns2,        46, false, MmpiKeySource::Composed},
    {Sc::MMCn,    "Cn",   1, kCnAns1,      kCnAns2,        50, false, MmpiKeySource::Composed},
    {Sc::MMCp,    "Cp",   1, kCpAns1,      kCpAns2,        22, true,  MmpiKeySource::Composed},
    {Sc::MMCs,    "Cs",   1, kCsAns1,      kCsAns2,        50, false, MmpiKeySource::Composed},
    {Sc::MMD,     "D",    1, kDAns1,       kDAns2,         60, false, MmpiKeySource::PublishedShortened},
    {Sc::MMD2,    "D2",   1, kD2Ans1,      kD2Ans2,        15, false, MmpiKeySource::Prescribed},
    {Sc::MMDo,    "Do",   1, kDoAns1,      kDoAns2,        16, false, MmpiKeySource::Composed},
    {Sc::MMDy,    "Dy",   1, kDyAns1,      kDyAns2,        57, false, MmpiKeySource::Published},
    {Sc::MMEm,    "Em",   1, kEmAns1,      kEmAns2,        48, false, MmpiKeySource::Composed},
    {Sc::MMEs,    "Es",   1, kEsAns1,      kEsAns2,        67, false, MmpiKeySource::PublishedShortened},
    {Sc::MMEt,    "Et",   2, kEtAns1,      kEtAns2,        40, true,  MmpiKeySource::Composed},
    {Sc::MMF,     "F",    2, kFAns1,       kFAns2,         64, false, MmpiKeySource::Published},
    {Sc::MMHL,    "HL",   2, kHLAns1,      kHLAns2,        18, false, MmpiKeySource::Composed},
    {Sc::MMHo,    "Ho",   2, kHoAns1,      kHoAns2,        50, false, MmpiKeySource::Composed},
    {Sc::MMHs,    "Hs",   2, kHsAns1,      kHsAns2,        31, false, MmpiKeySource::PublishedShortened},
    {Sc::MMHy,    "Hy",   2, kHyAns1,      kHyAns2,        18, false, MmpiKeySource::Composed},
    {Sc::MMHy2,   "Hy2",  2, kHy2Ans1,     kHy2Ans2,       12, false, MmpiKeySource::Prescribed},
    {Sc::MMHY5,   "Hy5",  2, {},           kHy5Ans2,        7, false, MmpiKeySource::Prescribed},
    {Sc::MMIe,    "Ie",   2, kIeAns1,      kIeAns2,        35, true,  MmpiKeySource::Composed},
    {Sc::MMIm,    "Im",   2, kImAns1,      kImAns2,        21, false, MmpiKeySource::Composed},
    {Sc::MMIn,    "In",   2, kInAns1,      kInAns2,       165, false, MmpiKeySource::Composed},
    {Sc::MMIq,    "Iq",   2, kIqAns1,      kIqAns2,        48, false, MmpiKeySource::Composed},
    {Sc::MMLp,    "Lp",   2, kLpAns1,      kLpAns2,        49, false, MmpiKeySource::Composed},
    {Sc::MMMp,    "Mp",   2, kMpAns1,      kMpAns2,        33, false, MmpiKeySource::Composed},
    {Sc::MMN,     "N",    2, kNAns1,       kNAns2,         74, true,  MmpiKeySource::Composed},
}};
// clang-format on
