// The program's own texts on the sixteen Keirsey types and the behaviour pages of the four temperament groups:
// one table keyed by type code, one keyed by group and page, read by the portrait screen and the printed portrait.
#include "KeirseyContent.h"

#include <array>

namespace {

// Screen pieces join without separators into one paragraph, which the printed portrait wraps (keirseyPrintLines).
const QList<KeirseyType> &typeTable()
{
    // The table is a function-local static, so it is built once on first use and lives until the
    // program ends; this is what lets keirseyType hand out raw pointers into it. Each entry fills
    // KeirseyType in declaration order: code, title, group, pieces, printTitle. There are sixteen
    // entries, four per group, in the order SP, SJ, NF, NT. Every piece except the last of its
    // entry ends with a blank, because keirseyDescription joins pieces with an empty separator.
    // For example, "живёт " followed by "сегодняшним" becomes "живёт сегодняшним"; a piece without
    // its trailing blank would fuse two words. The printTitle strings keep their own six leading
    // blanks and their own trailing spacing, which differs between entries, and nothing in this
    // file pads or trims them.
    static const QList<KeirseyType> table{
        {QStringLiteral("ESFP"),
         QStringLiteral("Тамада (ESFP)"),
         QStringLiteral("SP"),
         {QStringLiteral("Общительный, жизнерадостный, щедрый, живёт "),
          QStringLiteral("сегодняшним днём и умеет устроить праздник; "),
          QStringLiteral("любит компанию, музыку, танцы, яркие "),
          QStringLiteral("впечатления и внимание публики; скучает "),
          QStringLiteral("в одиночестве; занятия: артист, ведущий, "),
          QStringLiteral("аниматор, воспитатель, продавец")},
         QStringLiteral("      Тамада (ESFP) :  ")},
        {QStringLiteral("ISFP"),
         QStringLiteral("Художник (ISFP)"),
         QStringLiteral("SP"),
         {QStringLiteral("Тихий, мягкий, скромный, чуткий к краскам, звукам "),
          QStringLiteral("и фактуре вещей; живёт настоящим, ценит "),
          QStringLiteral("свободу и не навязывает другим своё мнение; "),
          QStringLiteral("глубоко переживает, но редко говорит о чувствах; "),
          QStringLiteral("любит рисование, музыку, природу, животных "),
          QStringLiteral("и работу руками; занятия: художник, дизайнер, "),
          QStringLiteral("музыкант, ювелир, садовник, ветеринар")},
         QStringLiteral("      Художник (ISFP): ")},
        {QStringLiteral("ESTP"),
         QStringLiteral("Антрепренёр (ESTP)"),
         QStringLiteral("SP"),
         {QStringLiteral("Энергичный, находчивый, смелый, любит риск и быстрые решения; "),
          QStringLiteral("умеет убеждать, торговаться и действовать в трудной обстановке; "),
          QStringLiteral("интересы: спорт, техника, путешествия; занятия: "),
          QStringLiteral("предприниматель, агент по продажам, спасатель, военный")},
         QStringLiteral("      Антрепренёр (ESTP): ")},
        {QStringLiteral("ISTP"),
         QStringLiteral("Мастер (ISTP)"),
         QStringLiteral("SP"),
         {QStringLiteral("Спокойный, независимый, наблюдательный, немногословный; "),
          QStringLiteral("мастер на все руки, любит инструменты, "),
          QStringLiteral("машины и механизмы; хладнокровен "),
          QStringLiteral("в опасных ситуациях; занятия: механик, водитель, "),
          QStringLiteral("пилот, хирург, техник, спортсмен")},
         QStringLiteral("      Мастер (ISTP): ")},
        {QStringLiteral("ESFJ"),
         QStringLiteral("Торговец (ESFJ)"),
         QStringLiteral("SJ"),
         {QStringLiteral("Радушный, заботливый, общительный, хранит традиции и порядок; "),
          QStringLiteral("любит принимать гостей и помогать; занятия: продавец, "),
          QStringLiteral("администратор, учитель, медсестра, социальный работник")},
         QStringLiteral("      Торговец (ESFJ): ")},
        {QStringLiteral("ISFJ"),
         QStringLiteral("Хранитель традиций (ISFJ)"),
         QStringLiteral("SJ"),
         {QStringLiteral("Скромный, добросовестный, терпеливый, предан семье и делу; бережёт "),
          QStringLiteral("порядок и память о прошлом; занятия: медсестра, библиотекарь, "),
          QStringLiteral("секретарь, бухгалтер, учитель начальных классов")},
         QStringLiteral("      Хранитель традиций (ISFJ): ")},
        {QStringLiteral("ESTJ"),
         QStringLiteral("Администратор (ESTJ)"),
         QStringLiteral("SJ"),
         {QStringLiteral("Деловой, решительный, пунктуальный, ценит правила, иерархию "),
          QStringLiteral("и порядок; умеет организовать людей; занятия: руководитель, "),
          QStringLiteral("администратор, офицер, судья, менеджер, инспектор")},
         QStringLiteral("      Администратор (ESTJ):")},
        {QStringLiteral("ISTJ"),
         QStringLiteral("Опекун (ISTJ)"),
         QStringLiteral("SJ"),
         {QStringLiteral("Надёжный, ответственный, точный, сдержанный, верен долгу и слову; любит факты и "
                         "порядок; "),
          QStringLiteral("занятия: бухгалтер, аудитор, юрист, инженер, контролёр, банковский служащий")},
         QStringLiteral("      Опекун (ISTJ): ")},
        {QStringLiteral("ENFJ"),
         QStringLiteral("Педагог (ENFJ)"),
         QStringLiteral("NF"),
         {QStringLiteral("Обаятельный, отзывчивый, красноречивый, умеет вдохновить людей и повести их "),
          QStringLiteral("за собой; чуток к настроению окружающих и заботится об их развитии; занятия: "),
          QStringLiteral("учитель, тренер, психолог, священник, политик, руководитель коллектива")},
         QStringLiteral("      Педагог (ENFJ): ")},
        {QStringLiteral("INFJ"),
         QStringLiteral("Предсказатель (INFJ)"),
         QStringLiteral("NF"),
         {QStringLiteral("Сдержанный, глубокий, проницательный, с богатым внутренним миром и сильной "
                         "интуицией; "),
          QStringLiteral("понимает людей, предвидит ход событий, ищет смысл и гармонию; настойчив "),
          QStringLiteral("в служении своим идеалам; интересы: литература, философия, психология, "),
          QStringLiteral("искусство; занятия: психолог, консультант, врач, писатель, преподаватель")},
         QStringLiteral("      Предсказатель (INFJ): ")},
        {QStringLiteral("ENFP"),
         QStringLiteral("Журналист (ENFP)"),
         QStringLiteral("NF"),
         {QStringLiteral("Увлечённый, энергичный, общительный, полон идей и легко загорается "),
          QStringLiteral("новым делом; тонко чувствует людей и умеет их заинтересовать; "),
          QStringLiteral("не любит рутины и жёстких рамок; интересы: общение, "),
          QStringLiteral("путешествия, театр, новые знакомства; занятия: журналист, "),
          QStringLiteral("писатель, актёр, рекламист, психолог, учитель, политик")},
         QStringLiteral("      Журналист (ENFP): ")},
        {QStringLiteral("INFP"),
         QStringLiteral("Романтик (INFP)"),
         QStringLiteral("NF"),
         {QStringLiteral("Мечтательный, идеалистичный, мягкий, верен своим ценностям "),
          QStringLiteral("и убеждениям; стремится к гармонии, сочувствует страдающим "),
          QStringLiteral("и готов им служить; скрытен в чувствах, но стоек в главном; "),
          QStringLiteral("интересы: книги, поэзия, музыка, языки; занятия: "),
          QStringLiteral("писатель, психолог, врач, педагог, социальный работник")},
         QStringLiteral("      Романтик (INFP): ")},
        {QStringLiteral("ENTJ"),
         QStringLiteral("Фельдмаршал (ENTJ)"),
         QStringLiteral("NT"),
         {QStringLiteral("Волевой, логичный, целеустремлённый, прирождённый руководитель "),
          QStringLiteral("и стратег; ставит далёкие цели и организует людей "),
          QStringLiteral("для их достижения; занятия: директор, руководитель "),
          QStringLiteral("предприятия, военачальник, менеджер, юрист, политик")},
         QStringLiteral("      Фельдмаршал (ENTJ): ")},
        {QStringLiteral("INTJ"),
         QStringLiteral("Исследователь (INTJ)"),
         QStringLiteral("NT"),
         {QStringLiteral("Независимый, самостоятельный, критичный, уверен в своих выводах; "),
          QStringLiteral("видит систему за фактами и строит планы на далёкое будущее; "),
          QStringLiteral("требователен к себе и другим, ценит знание выше авторитета; "),
          QStringLiteral("интересы: наука, шахматы, теории и модели; занятия: "),
          QStringLiteral("учёный, инженер, программист, аналитик, конструктор")},
         QStringLiteral("      Исследователь (INTJ): ")},
        {QStringLiteral("ENTP"),
         QStringLiteral("Изобретатель (ENTP)"),
         QStringLiteral("NT"),
         {QStringLiteral("Изобретательный, остроумный, любознательный, легко находит "),
          QStringLiteral("новые решения и охотно спорит; увлекается сложными задачами "),
          QStringLiteral("и быстро теряет интерес к рутине; занятия: изобретатель, "),
          QStringLiteral("инженер, предприниматель, учёный, журналист")},
         QStringLiteral("      Изобретатель (ENTP): ")},
        {QStringLiteral("INTP"),
         QStringLiteral("Архитектор (INTP)"),
         QStringLiteral("NT"),
         {QStringLiteral("Логичный, точный, сдержанный, склонен к отвлечённым размышлениям; "),
          QStringLiteral("ищет законы и стройные системы, ценит "),
          QStringLiteral("ясность мысли и точность слова; занятия: математик, "),
          QStringLiteral("физик, философ, программист, архитектор, теоретик")},
         QStringLiteral("      Архитектор (INTP): ")},
    };
    // The reference stays valid for the program's lifetime, and the list order is the order in
    // which keirseyType scans the codes.
    return table;
}

// The fixed size of 14 pages must stay equal to kBehaviourPageCount. validPage checks pages
// against that constant, and that check is the only guard before behaviourPieces indexes this
// array.
struct GroupPages {
    // The group code is compared exactly and case-sensitively by groupPages.
    QString group;
    // Index 0 holds page 1, so page n is stored at index n-1. Each page is a list of pieces that
    // behaviourText joins with no separator.
    std::array<QStringList, 14> pages;
};

// Pages 1 to 14 of each group, each as its stored pieces.
const std::array<GroupPages, 4> &pageTable()
{
    static const std::array<GroupPages, 4> table{{
        {QStringLiteral("SP"),
         {{
             /*  1 */ {QStringLiteral("Живой, весёлый, подвижный, находчивый; действует быстро и без долгих раздумий, "
                                      "любит быть в гуще событий.")},
             /*  2 */
             {QStringLiteral("Игры, спорт, соревнования, музыка, танцы, выступления, работа с инструментами и "
                             "техникой, всё, где есть движение и риск.")},
             /*  3 */
             {QStringLiteral("Берётся охотно, если задание интересно и результат виден сразу; долгую "
                             "однообразную работу бросает или откладывает на последний момент.")},
             /*  4 */
             {QStringLiteral("Скука на уроках, нарушение дисциплины и правил, невыполненные "),
              QStringLiteral("домашние задания, опоздания, необдуманные поступки.")},
             /*  5 */
             {QStringLiteral("Быстро забывает о наказании, может принять его как вызов или игру; строгость "
                             "без объяснений вызывает упрямство и протест.")},
             /*  6 */
             {QStringLiteral("Свобода действий, разнообразие, возможность двигаться и действовать "),
              QStringLiteral("руками, короткие задания с быстрым и ощутимым результатом.")},
             /*  7 */
             {QStringLiteral("Неусидчивый, отвлекает других и спорит с правилами, но в "),
              QStringLiteral("практическом деле ловок, изобретателен и может удивить.")},
             /*  8 */
             {QStringLiteral("Дружелюбен и щедр, легко находит товарищей, заводила в играх и затеях, охотно "
                             "помогает в трудную минуту.")},
             /*  9 */
             {QStringLiteral("Ценит преподавателя живого, весёлого и справедливого, который умеет увлечь "
                             "делом; проверяет, где проходят границы дозволенного.")},
             /* 10 */
             {QStringLiteral("Оценки как далёкая цель мало его волнуют; важнее немедленное поощрение и "
                             "признание его ловкости и успеха.")},
             /* 11 */
             {QStringLiteral("Через действие, пробы и ошибки, наблюдение за мастером, собственный опыт и "
                             "практику.")},
             /* 12 */
             {QStringLiteral("Ремёсла, технику, физкультуру, музыку, рисование, театр, всё прикладное, что "
                             "можно сразу применить.")},
             /* 13 */
             {QStringLiteral("Немедленная, конкретная, при товарищах; похвала за ловкость, находчивость и "
                             "смелость.")},
             /* 14 */
             {QStringLiteral("Игры, соревнования, конкурсы, практические работы, "),
              QStringLiteral("показ и наглядность, частая смена видов деятельности, "),
              QStringLiteral("короткие задания с немедленным результатом.")},
         }}},
        {QStringLiteral("SJ"),
         {{
             /*  1 */ {QStringLiteral("Серьёзный, аккуратный, послушный, исполнительный; уважает порядок, старших и "
                                      "заведённые правила.")},
             /*  2 */
             {QStringLiteral("Участие в кружках и общественных делах, выполнение поручений, помощь по дому, "
                             "коллекционирование, дела с понятным порядком.")},
             /*  3 */
             {QStringLiteral("Выполняет добросовестно, в срок и точно по инструкции; хочет заранее знать, что "
                             "и как надо сделать.")},
             /*  4 */
             {QStringLiteral("Тревога из-за возможных ошибок, излишняя строгость к себе и другим, трудности "),
              QStringLiteral("с заданиями без чётких указаний и с неожиданными переменами.")},
             /*  5 */
             {QStringLiteral("Переживает наказание тяжело, чувствует вину и старается больше не допускать "
                             "проступка.")},
             /*  6 */
             {QStringLiteral("Ясные правила, твёрдый распорядок, точные инструкции, последовательность "),
              QStringLiteral("и предсказуемость требований, порядок на рабочем месте.")},
             /*  7 */ {QStringLiteral("Образцовый ученик: надёжный, старательный, аккуратный, всегда готов к уроку.")},
             /*  8 */
             {QStringLiteral("Верен товарищам и коллективу, соблюдает общие нормы, осуждает тех, кто их "
                             "нарушает.")},
             /*  9 */
             {QStringLiteral("Уважает преподавателя как старшего и ждёт от него твёрдого руководства и "
                             "порядка в классе.")},
             /* 10 */
             {QStringLiteral("Относится к оценкам серьёзно, считает их заслуженной наградой за усердие и "
                             "огорчается при плохой отметке.")},
             /* 11 */
             {QStringLiteral("Шаг за шагом, через повторение, заучивание, упражнения по образцу, работу с "
                             "учебником и конспектом.")},
             /* 12 */
             {QStringLiteral("Историю, грамматику, счёт, делопроизводство, предметы с ясной структурой и "
                             "практическим применением.")},
             /* 13 */
             {QStringLiteral("Регулярная и конкретная: отметки, одобрение старательности и аккуратности, "
                             "указание на ошибки с образцом исправления.")},
             /* 14 */
             {QStringLiteral("Чёткий план урока, объяснение по шагам, упражнения "),
              QStringLiteral("и повторение, вопросы и ответы, регулярная проверка "),
              QStringLiteral("домашних заданий, порядок и дисциплина.")},
         }}},
        {QStringLiteral("NF"),
         {{
             /*  1 */ {QStringLiteral("Тёплый, увлечённый, впечатлительный, эмоциональный; тонко чувствует настроение "
                                      "других людей.")},
             /*  2 */
             {QStringLiteral("Общение, чтение, сочинение историй и стихов, театр, помощь другим, разговоры о "
                             "чувствах и смысле жизни.")},
             /*  3 */
             {QStringLiteral("Работает с увлечением, если задание лично ему значимо и одобрено "
                             "преподавателем; безликие задания выполняет вяло.")},
             /*  4 */
             {QStringLiteral("Обида на критику, зависимость от отношений с преподавателем и товарищами, "),
              QStringLiteral("потеря интереса к сухим и безличным заданиям, мечтательность.")},
             /*  5 */
             {QStringLiteral("Глубоко ранен наказанием, воспринимает его как отвержение себя, может "
                             "замкнуться и потерять интерес к учёбе.")},
             /*  6 */
             {QStringLiteral("Личное внимание, признание его неповторимости, доброжелательная "),
              QStringLiteral("обстановка, понимание смысла и пользы работы для людей.")},
             /*  7 */ {QStringLiteral("Отзывчивый, стремящийся понравиться, способный и творческий ученик.")},
             /*  8 */
             {QStringLiteral("Ищет близкой дружбы и понимания, сочувствует товарищам, старается "),
              QStringLiteral("помирить поссорившихся, тяжело переживает разлады.")},
             /*  9 */
             {QStringLiteral("Нуждается в личных, тёплых отношениях с преподавателем, готов его боготворить, "
                             "но легко ранится холодностью.")},
             /* 10 */
             {QStringLiteral("Воспринимает оценку как оценку себя самого; плохая отметка ранит, похвала "
                             "окрыляет.")},
             /* 11 */
             {QStringLiteral("Через беседу и обсуждение, чтение, воображение, сопереживание героям и личный "
                             "пример преподавателя.")},
             /* 12 */
             {QStringLiteral("Литературу, языки, историю культуры, психологию, искусство, всё, что "
                             "рассказывает о людях.")},
             /* 13 */
             {QStringLiteral("Личная и доброжелательная: письменный отзыв, ободрение, признание его усилий и "
                             "особенностей.")},
             /* 14 */
             {QStringLiteral("Обсуждения в группе, совместная работа, ролевые "),
              QStringLiteral("игры, творческие задания и сочинения, "),
              QStringLiteral("доверительный тон, внимание к каждому.")},
         }}},
        {QStringLiteral("NT"),
         {{
             /*  1 */ {QStringLiteral("Сдержанный, независимый, рассудительный, любознательный; задаёт много вопросов "
                                      "и всё проверяет логикой.")},
             /*  2 */
             {QStringLiteral("Головоломки, шахматы, опыты, конструирование, чтение научных книг, споры об "
                             "идеях и теориях.")},
             /*  3 */
             {QStringLiteral("Интересуется прежде всего принципом; повторять уже понятое не любит, ставит "
                             "себе собственную высокую планку.")},
             /*  4 */
             {QStringLiteral("Излишняя самокритичность и требовательность, пренебрежение рутинными "),
              QStringLiteral("обязанностями, высокомерие к менее способным, трудности в общении.")},
             /*  5 */
             {QStringLiteral("Оценивает наказание с точки зрения логики: справедливое принимает, "
                             "несправедливое отвергает и перестаёт уважать наказавшего.")},
             /*  6 */
             {QStringLiteral("Сложные задачи для ума, самостоятельность, доступ к знаниям и книгам, "),
              QStringLiteral("компетентный преподаватель, возможность спорить и доказывать.")},
             /*  7 */
             {QStringLiteral("Способный, опережает класс, задаёт трудные вопросы, "),
              QStringLiteral("порой упрямо спорит и не принимает ничего на веру.")},
             /*  8 */
             {QStringLiteral("Дружит с немногими, ценит в товарищах ум и знания, окружающим может казаться "
                             "холодным.")},
             /*  9 */
             {QStringLiteral("Уважает знания и ум преподавателя, а не его должность; проверяет его "
                             "компетентность вопросами.")},
             /* 10 */
             {QStringLiteral("Собственная мерка мастерства важнее отметки; низкую оценку оспаривает доводами.")},
             /* 11 */
             {QStringLiteral("Самостоятельное изучение, рассуждение, поиск закономерностей, исследование, "
                             "чтение литературы.")},
             /* 12 */
             {QStringLiteral("Математику, физику, информатику, философию, естественные науки, всё, что "
                             "объясняет устройство мира.")},
             /* 13 */
             {QStringLiteral("Логичный и объективный разбор работы, признание его компетентности, указание на "
                             "ошибки с доводами.")},
             /* 14 */
             {QStringLiteral("Лекции с обоснованием, проблемные задачи, самостоятельные "),
              QStringLiteral("проекты и исследования, дискуссии, "), QStringLiteral("возможность идти в своём темпе.")},
         }}},
    }};
    // Like the type table, this is a static returned by reference, so groupPages can return
    // pointers into it that never dangle.
    return table;
}

// A linear scan over the four groups returns a pointer into the static page table, or null for any
// other string. Because QString equality is case-sensitive, null is also returned for an empty
// string, for "sp" and for "SP " with a trailing blank.
const GroupPages *groupPages(const QString &group)
{
    // The loop variable must be a reference. Taking the address of a per-iteration copy would
    // return a dangling pointer.
    for (const auto &g : pageTable())
        if (g.group == group)
            return &g;
    // Null is the only failure signal. Both behaviourHeading and behaviourPieces test for it
    // before using the result.
    return nullptr;
}

// Only 1 to 14 inclusive pass; 0, negative numbers and 15 or more are rejected. Callers subtract 1
// from the page only after this check, so the resulting index is always 0 to 13.
bool validPage(int page)
{
    // The upper bound comes from the header constant rather than from the array size, which is why
    // the two must agree.
    return page >= 1 && page <= kBehaviourPageCount;
}

} // namespace

// This public accessor exposes the static table itself, not a copy, in its stored order of sixteen
// types.
const QList<KeirseyType> &keirseyTypes()
{
    return typeTable();
}

// A linear scan over the sixteen types compares codes exactly and case-sensitively. So "esfp",
// "ESFP " or an empty string yield null. All sixteen codes are distinct, so at most one entry can
// match, and the pointer stays valid for the program's lifetime.
const KeirseyType *keirseyType(const QString &code)
{
    // The loop binds by reference so that &t points into the static table rather than at a
    // temporary.
    for (const auto &t : typeTable())
        if (t.code == code)
            return &t;
    return nullptr;
}

// The heading text depends only on the page, apart from two group-specific variants. The group is
// still looked up in the page table, so an unknown group gives an empty heading just as
// behaviourPieces gives an empty list.
QString behaviourHeading(const QString &group, int page)
{
    // Both checks run before any indexing. A failure returns a default-constructed, empty QString.
    if (!groupPages(group) || !validPage(page))
        return {};
    // The NT variant of page 1 and the SP variant of page 9 carry a blank before the colon.
    if (page == 1 && group == QLatin1String("NT"))
        return QStringLiteral("Выгдядит для окружающих :");
    if (page == 9 && group == QLatin1String("SP"))
        return QStringLiteral("Отношение к преподавателю :");
    // The static array of fourteen headings is shared by all groups and built once. Page n reads
    // element n-1; for example, page 14 gives the last one.
    static const std::array<QString, 14> headings{
        QStringLiteral("Выгдядит для окружающих:"),       QStringLiteral("Любимые занятия:"),
        QStringLiteral("Относится к заданиям:"),          QStringLiteral("Наиболее вероятные проблемы:"),
        QStringLiteral("Реакция на наказание:"),          QStringLiteral("Необходимо для нормальной работы:"),
        QStringLiteral("Выглядит для преподавателя:"),    QStringLiteral("Отношение к товарищам:"),
        QStringLiteral("Отношение к преподавателю:"),     QStringLiteral("Отношение к оценкам:"),
        QStringLiteral("Способы получения знаний:"),      QStringLiteral("Предпочитает изучать:"),
        QStringLiteral("Подходящий тип обратной связи:"), QStringLiteral("Наилучший стиль обучения:"),
    };
    // At this point the page has passed validPage, so page - 1 lies in 0 to 13. The cast to
    // std::size_t only matches the index type of std::array.
    return headings[static_cast<std::size_t>(page - 1)];
}

// The stored list is returned by value. An unknown group or an out-of-range page gives an empty
// list, with no error signal beyond the emptiness.
QStringList behaviourPieces(const QString &group, int page)
{
    // A single lookup serves both the validity test and the indexing that follows.
    const GroupPages *g = groupPages(group);
    if (!g || !validPage(page))
        return {};
    // Example: group "SP" with page 14 reads pages[13], a list of three pieces, which this returns
    // unjoined.
    return g->pages[static_cast<std::size_t>(page - 1)];
}

// Pieces are joined with an empty separator, so the word spacing comes only from the blanks stored
// at the ends of the pieces. An invalid group or page yields an empty list and therefore an empty
// string.
QString behaviourText(const QString &group, int page)
{
    return behaviourPieces(group, page).join(QString());
}

// This uses the same empty-separator join as behaviourText. For example, the six ESFP pieces
// become one paragraph with single blanks between the words.
QString keirseyDescription(const KeirseyType &type)
{
    return type.pieces.join(QString());
}

// This is a greedy wrap that fills each line with words until the next word would exceed `width`.
// Lengths count QChar units, so each Cyrillic letter counts as one. Only the plain blank separates
// words; tabs and newlines stay inside a word.
QStringList wrapWords(const QString &text, int width, const QString &firstIndent, const QString &indent)
{
    QStringList lines;
    // The indentation counts toward `width`, so the first line has width minus firstIndent
    // characters for words.
    QString line = firstIndent;
    // This flag is tracked separately from the line's length because an indented line is never
    // empty. It tells "indent only" apart from "has a word", so no line made only of indentation
    // is ever emitted.
    bool lineHasWord = false;
    // SkipEmptyParts collapses runs of blanks and drops blanks at the start and end, so words are
    // always rejoined with exactly one blank.
    for (const QString &word : text.split(u' ', Qt::SkipEmptyParts)) {
        // A break happens only if the line already holds a word and adding a blank plus the word
        // would pass `width`. Example at width 96: a line of 90 characters and a word of 6 gives
        // 97, so the word moves to a new line; a word of 5 gives exactly 96 and fits. A word
        // longer than a whole line lands on a fresh indented line and is kept there unbroken, even
        // though that line then exceeds `width`.
        if (lineHasWord && line.size() + 1 + word.size() > width) {
            // The finished line is flushed, and the next line starts with `indent` instead of
            // `firstIndent`.
            lines << line;
            line = indent;
            // The flag is reset so that the first word placed after the indent gets no leading
            // blank.
            lineHasWord = false;
        }
        // A blank goes only between two words, never between the indentation and the first word.
        if (lineHasWord)
            line += u' ';
        line += word;
        lineHasWord = true;
    }
    // Text that is empty or made only of blanks produces an empty list, not a single line holding
    // only the indentation.
    if (lineHasWord)
        lines << line;
    // Every returned line starts with its indentation, and none ends with a blank.
    return lines;
}

// Only the description is wrapped; the type's printTitle is not part of these lines.
QStringList keirseyPrintLines(const KeirseyType &type)
{
    // With width 96, the first line holds at most 90 characters of text after six blanks, and each
    // following line holds at most 92 after four blanks.
    return wrapWords(keirseyDescription(type), kKeirseyPrintWidth, QString(6, u' '), QString(4, u' '));
}
