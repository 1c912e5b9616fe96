#!/usr/bin/env python3
"""Writes the demonstration content of BDPsy.mdb (catalogue, questions, instructions, questionnaire) as CSV files.

The question and instruction texts only stand in for those of each instrument: the licensed texts belong to
their publishers and are typed in by the psychologist. Usage: make_demo_content.py [CONTENT_DIR]
"""
import csv
import os
import sys

# NumTst, file stem, catalogue name, genitive used in the stand-in texts, KolVopr, KolVar
TESTS = [
    (1, "keirsey", "Тест Кейрси (темперамент)", "теста Кейрси", 70, 2),
    (2, "mehrabian32", "Тест Мехрабина (мотивация достижения, 32 вопроса)",
     "теста Мехрабина (форма из 32 вопросов)", 32, 7),
    (3, "mehrabian30", "Тест Мехрабина (мотивация достижения, 30 вопросов)",
     "теста Мехрабина (форма из 30 вопросов)", 30, 7),
    (4, "eysenck", "Тест Айзенка (темперамент)", "теста Айзенка", 57, 2),
    (5, "spielberger", "Тест Спилбергера (личностная и ситуативная тревожность)", "теста Спилбергера", 40, 4),
    (6, "mmpi", "Тест MMPI (многостороннее исследование личности)", "теста MMPI", 566, 2),
    (7, "leonhard", "Тест Леонгарда (акцентуации характера)", "теста Леонгарда", 88, 2),
    (8, "potemkina", "Тест Потемкиной (социально-психологические установки)", "теста Потемкиной", 80, 2),
    (9, "ehlers-success", "Тест Элерса (мотивация к успеху)", "теста Элерса (мотивация к успеху)", 41, 2),
    (10, "ehlers-failure", "Тест Элерса (мотивация к избеганию неудач)",
     "теста Элерса (мотивация к избеганию неудач)", 30, 3),
    (11, "strelau", "Тест Стреляу (свойства нервной системы)", "теста Стреляу", 134, 3),
    (12, "cattell", "Тест Кеттела (16 личностных факторов, 105 вопросов)", "теста Кеттела", 105, 3),
]

YES_NO = ["Да", "Нет"]
AGREEMENT = [
    "Полностью согласен",
    "Согласен",
    "Скорее согласен, чем не согласен",
    "Нечто среднее",
    "Скорее не согласен, чем согласен",
    "Не согласен",
    "Полностью не согласен",
]
TRAIT = ["Почти никогда", "Иногда", "Часто", "Почти всегда"]
STATE = ["Нет, это не так", "Пожалуй, так", "Верно", "Совершенно верно"]


def cattell_is_b(item):
    # Factor B (reasoning) items offer three answers of which one is right, not a yes/no scale.
    return item in (104, 105) or (item <= 102 and (item - 1) % 17 + 1 == 3)


def variants(num, item):
    if num == 1:
        return ["Вариант «а» (демонстрационный)", "Вариант «б» (демонстрационный)"]
    if num in (2, 3):
        return AGREEMENT
    if num == 5:
        return TRAIT if item <= 20 else STATE
    if num == 6:
        return ["Верно", "Неверно"]
    if num == 10:
        return ["Слово 1 (демонстрационное)", "Слово 2 (демонстрационное)", "Слово 3 (демонстрационное)"]
    if num == 11:
        return ["Да", "Не знаю", "Нет"]
    if num == 12:
        if cattell_is_b(item):
            return ["Ответ «а» (демонстрационный)", "Ответ «б» (демонстрационный)",
                    "Ответ «в» (демонстрационный)"]
        return ["Да", "Нечто среднее", "Нет"]
    return YES_NO


def points(num, item):
    """Demonstration key: both keying directions occur, as in the real instruments."""
    if num in (2, 3):
        # Odd items: agreement shows the motive to succeed (7 down to 1); even items are reversed.
        return list(range(7, 0, -1)) if item % 2 == 1 else list(range(1, 8))
    if num == 5:
        # Odd items: ascending 1..4; even items are reversed (4 down to 1).
        return list(range(1, 5)) if item % 2 == 1 else list(range(4, 0, -1))
    return None


def sentence(num, gen, item):
    extra = ""
    if num == 10:
        extra = " В бланке здесь стоят три слова, из которых выбирают одно."
    return (f"Демонстрационный текст: вопрос {item} {gen}.{extra} "
            f"Замените его текстом из лицензионного бланка.")


def instruction(gen, var):
    # Two paragraphs, so that the line break inside a quoted field is shown to work.
    return (f"Демонстрационная инструкция {gen}. Замените её текстом инструкции из лицензионного бланка.\n\n"
            f"Читайте вопросы по одному и на каждый выбирайте один из {var} вариантов ответа: щелчком "
            f"мыши или клавишей с номером варианта.")


def write(path, rows):
    with open(path, "w", encoding="utf-8", newline="") as f:
        csv.writer(f, lineterminator="\n").writerows(rows)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content")
    qdir = os.path.join(root, "questions")
    os.makedirs(qdir, exist_ok=True)

    write(os.path.join(root, "catalogue.csv"),
          [["NumTst", "NamTst", "KolVopr", "KolVar"]] +
          [[num, name, kol, var] for num, _, name, _, kol, var in TESTS])

    write(os.path.join(root, "instructions.csv"),
          [["NumTst", "Instr"]] + [[num, instruction(gen, var)] for num, _, _, gen, _, var in TESTS])

    for num, stem, _, gen, kol, var in TESTS:
        scored = points(num, 1) is not None
        header = ["NumTst", "NumVopr", "Sent"] + [f"Var{k}" for k in range(1, var + 1)]
        if scored:
            header += [f"Bal{k}" for k in range(1, var + 1)]
        rows = [header]
        for item in range(1, kol + 1):
            row = [num, item, sentence(num, gen, item)] + variants(num, item)
            if scored:
                row += points(num, item)
            rows.append(row)
        write(os.path.join(qdir, f"{num:02d}-{stem}.csv"), rows)

    items = [
        (0, "Как Вы обычно добираетесь до места учёбы?",
         ["Пешком", "На автобусе, трамвае или метро", "На велосипеде или самокате", "Меня подвозят на машине",
          "Другим способом"]),
        (1, "Какие занятия вне уроков Вам нравятся?",
         ["Спорт", "Музыка", "Рисование", "Чтение", "Программирование", "Волонтёрство", "Театр"]),
        (0, "Сколько времени в день Вы обычно тратите на домашние задания?",
         ["Меньше часа", "От одного до двух часов", "От двух до трёх часов", "Больше трёх часов"]),
        (1, "Что помогает Вам готовиться к экзаменам?",
         ["Консультации учителей", "Занятия с репетитором", "Учебники и пособия", "Видеоуроки",
          "Подготовка вместе с друзьями", "Пробные экзамены"]),
        (0, "Насколько Вам интересно учиться в этом году?",
         ["Очень интересно", "Скорее интересно", "Трудно сказать", "Скорее неинтересно", "Совсем неинтересно"]),
    ]
    rows = [["Num", "Resp", "KolR"]]
    n = 0
    for kind, question, answers in items:
        n += 1
        rows.append([n, question, kind])
        for p in range(9):
            n += 1
            rows.append([n, answers[p] if p < len(answers) else "-", 0])
    write(os.path.join(root, "ank.csv"), rows)


if __name__ == "__main__":
    main()
