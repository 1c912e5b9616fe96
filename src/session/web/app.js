// The pupil's page: joins with a code, shows one item at a time, and hands every answer in as it is given. Answers
// wait in this device's storage while the server cannot be reached and go in the order they were given.
'use strict';

(() => {
    const QUEUE = 'evrimo-answers';
    const REGISTRATION = 'evrimo-registration';
    const screens = ['join', 'register', 'intro', 'item', 'survey', 'wait', 'done', 'ended'];
    const SURVEY = 'evrimo-survey';
    const $ = (id) => document.getElementById(id);

    let test = null; // the current test: {number, name, items: [{text, variants}]}
    let current = 1; // the item shown
    let tests = 1;
    let testIndex = 0;
    let begun = null; // the number of the test whose instruction the pupil has gone on from
    let sessionCode = ''; // the class's code while a pupil registers
    let sending = false;
    // Whether the choice being made comes from a press of the mouse or a touch (not from the keyboard). The second
    // press of a double click chooses without answering: one press, one answer, never the next item's too.
    let pointerChoice = false;
    let ended = false;

    function show(name) {
        for (const s of screens)
            $(s).hidden = s !== name;
        const heading = $(name).querySelector('h1');
        if (heading)
            heading.focus();
    }

    function setOnline(online) {
        $('offline').hidden = online;
    }

    function queue() {
        try {
            const q = JSON.parse(localStorage.getItem(QUEUE) || '[]');
            return Array.isArray(q) ? q : [];
        } catch (e) {
            return [];
        }
    }

    function saveQueue(q) {
        localStorage.setItem(QUEUE, JSON.stringify(q));
    }

    function newId() {
        const bytes = new Uint8Array(16);
        crypto.getRandomValues(bytes);
        return Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
    }

    // A request to the server; a failure of the network throws.
    async function call(method, path, body) {
        const init = {method, credentials: 'same-origin', cache: 'no-store', headers: {}};
        if (body !== undefined) {
            init.headers['Content-Type'] = 'application/json';
            init.headers['X-Evrimo'] = '1';
            init.body = JSON.stringify(body);
        }
        const res = await fetch(path, init);
        let data = {};
        try {
            data = await res.json();
        } catch (e) {
            data = {};
        }
        return {status: res.status, data};
    }

    function endSession() {
        ended = true;
        const left = queue().length;
        $('endedNote').textContent = left > 0 ? 'Часть ответов не отправлена: сеанс закончился раньше.' : '';
        setOnline(true);
        show('ended');
    }

    function showResults(list) {
        const ul = $('results');
        ul.textContent = '';
        for (const text of list || []) {
            if (!text)
                continue;
            const li = document.createElement('li');
            li.textContent = text;
            ul.appendChild(li);
        }
    }

    // The server's view of this pupil: the test under way and its first unanswered item, or the end.
    async function enter(state, withIntro) {
        tests = state.tests || 1;
        testIndex = state.index || 0;
        if (state.done) {
            showResults(state.results);
            show('done');
            return;
        }
        if (!test || test.number !== state.test.number) {
            const r = await call('GET', '/api/test');
            if (r.status !== 200)
                throw new Error('test');
            test = r.data;
        }
        const queued = queue()
                           .filter((a) => a.test === test.number)
                           .reduce((most, a) => Math.max(most, a.item), 0);
        current = Math.max(state.next, queued + 1);
        if (current > test.items.length) {
            show('wait');
            flush();
            return;
        }
        $('caption').textContent = state.caption || '';
        // The instruction once per test: a late answer from the server never brings it back over the first item.
        if (withIntro && current === 1 && begun !== test.number) {
            $('introName').textContent = test.name;
            $('instruction').textContent = test.instruction || '';
            $('introPlace').textContent = tests > 1 ? `Тест ${testIndex + 1} из ${tests}` : '';
            show('intro');
        } else {
            showItem();
        }
    }

    async function refresh(withIntro) {
        let r;
        try {
            r = await call('GET', '/api/state');
        } catch (e) {
            setOnline(false);
            return false;
        }
        if (r.status === 401) {
            setOnline(true);
            if (!(await openSurvey()))
                show('join');
            return true;
        }
        if (r.status === 410) {
            endSession();
            return true;
        }
        if (r.status !== 200) {
            setOnline(false);
            return false;
        }
        setOnline(true);
        try {
            await enter(r.data, withIntro);
        } catch (e) {
            setOnline(false);
            return false;
        }
        return true;
    }

    function showItem() {
        const item = test.items[current - 1];
        $('itemName').textContent = test.name;
        $('counter').textContent = `Вопрос ${current} из ${test.items.length}`;
        $('bar').max = test.items.length;
        $('bar').value = current - 1;
        $('question').textContent = item.text;
        $('itemError').textContent = '';
        const box = $('variants');
        box.textContent = '';
        item.variants.forEach((text, i) => {
            const label = document.createElement('label');
            label.className = 'variant';
            const input = document.createElement('input');
            input.type = 'radio';
            input.name = 'answer';
            input.value = String(i + 1);
            input.id = `answer${i + 1}`;
            // A click of the mouse or a tap answers at once; the arrow keys only choose, and «Ответить» or Enter
            // answers.
            input.addEventListener('change', () => {
                if (pointerChoice) {
                    pointerChoice = false;
                    answer(i + 1);
                }
            });
            const key = document.createElement('span');
            key.className = 'key';
            key.textContent = `${i + 1}.`;
            const caption = document.createElement('span');
            caption.textContent = text;
            label.append(input, key, caption);
            box.appendChild(label);
        });
        if ($('item').hidden)
            show('item');
        else
            $('itemName').focus();
    }

    function answer(k) {
        if (!test || $('item').hidden || current > test.items.length)
            return;
        const q = queue();
        q.push({test: test.number, item: current, answer: k, id: newId()});
        saveQueue(q);
        current += 1;
        if (current <= test.items.length)
            showItem();
        else
            show('wait');
        flush();
    }

    // Sends the stored answers in the order they were given, one at a time.
    async function flush() {
        if (sending || ended)
            return;
        sending = true;
        let resync = false;
        try {
            for (;;) {
                const q = queue();
                if (q.length === 0)
                    break;
                const a = q[0];
                let r;
                try {
                    r = await call('POST', '/api/answer', a);
                } catch (e) {
                    setOnline(false);
                    return;
                }
                if (r.status === 410) {
                    endSession();
                    return;
                }
                if (r.status === 401) {
                    setOnline(true);
                    saveQueue([]);
                    show('join');
                    return;
                }
                if (r.status >= 500 || r.status === 429) {
                    setOnline(false);
                    return;
                }
                setOnline(true);
                // Taken (200), or refused for good (the server holds another answer, or the test is over): either way
                // this answer is done with.
                saveQueue(queue().filter((x) => x.id !== a.id));
                if (r.status !== 200)
                    resync = true;
                if (r.status === 200 && r.data.finished && r.data.result)
                    showResults([r.data.result]);
            }
        } finally {
            sending = false;
        }
        if (resync || !$('wait').hidden)
            await refresh(true);
    }

    // The anonymous questionnaire: every item on one page, handed in at once.
    async function openSurvey() {
        let r;
        try {
            r = await call('GET', '/api/survey');
        } catch (e) {
            return false;
        }
        if (r.status !== 200)
            return false;
        const box = $('surveyItems');
        box.textContent = '';
        r.data.items.forEach((item, i) => {
            const fieldset = document.createElement('fieldset');
            fieldset.id = `q${i + 1}`;
            fieldset.dataset.multiple = item.multiple ? '1' : '';
            fieldset.dataset.offered = String(item.variants.length);
            const legend = document.createElement('legend');
            legend.textContent = `${i + 1}. ${item.question}` + (item.multiple ? ' (можно выбрать несколько)' : '');
            fieldset.appendChild(legend);
            for (const v of item.variants) {
                const label = document.createElement('label');
                label.className = 'variant';
                const input = document.createElement('input');
                input.type = item.multiple ? 'checkbox' : 'radio';
                input.name = `q${i + 1}`;
                input.value = String(v.position);
                const caption = document.createElement('span');
                caption.textContent = v.text;
                label.append(input, caption);
                fieldset.appendChild(label);
            }
            box.appendChild(fieldset);
        });
        show('survey');
        return true;
    }

    async function sendSurvey(e) {
        if (e)
            e.preventDefault();
        const answers = [];
        for (const fieldset of $('surveyItems').querySelectorAll('fieldset')) {
            const chosen = [...fieldset.querySelectorAll('input:checked')].map((x) => Number(x.value));
            if (!fieldset.dataset.multiple && fieldset.dataset.offered !== '0' && chosen.length !== 1) {
                $('surveyError').textContent = 'Укажите один из вариантов ответов!';
                fieldset.querySelector('input').focus();
                return;
            }
            answers.push(chosen);
        }
        $('surveyError').textContent = '';
        // The same answers sent again keep their identifier, so they are counted once.
        const id = sessionStorage.getItem(SURVEY) || newId();
        sessionStorage.setItem(SURVEY, id);
        let r;
        try {
            r = await call('POST', '/api/survey', {answers, id});
        } catch (err) {
            setOnline(false);
            setTimeout(sendSurvey, 3000);
            return;
        }
        if (r.status >= 500) {
            setOnline(false);
            setTimeout(sendSurvey, 3000);
            return;
        }
        setOnline(true);
        if (r.status === 200 || r.status === 409) {
            show('done');
            return;
        }
        if (r.status === 410) {
            endSession();
            return;
        }
        $('surveyError').textContent = r.data.error || 'Не удалось отправить ответы.';
    }

    async function join(e) {
        e.preventDefault();
        const code = $('code').value;
        $('joinError').textContent = '';
        let r;
        try {
            r = await call('POST', '/api/join', {code});
        } catch (err) {
            setOnline(false);
            return;
        }
        setOnline(true);
        if (r.status === 200 && r.data.questionnaire) {
            sessionStorage.removeItem(SURVEY);
            if (!(await openSurvey()))
                setOnline(false);
            return;
        }
        if (r.status === 200 && r.data.register) {
            sessionCode = code;
            for (const name of ['sex', 'status', 'ageGroup', 'education']) {
                const select = $(name);
                select.textContent = '';
                select.appendChild(new Option('', ''));
                for (const text of r.data[name] || [])
                    select.appendChild(new Option(text, text));
            }
            show('register');
            return;
        }
        if (r.status === 200) {
            // Answers left here by someone else's seat must never go under this one.
            saveQueue([]);
            test = null;
            await refresh(true);
            return;
        }
        if (r.status === 410) {
            endSession();
            return;
        }
        $('joinError').textContent = r.data.error || 'Не удалось войти.';
    }

    async function register(e) {
        e.preventDefault();
        const entry = {code: sessionCode};
        for (const name of ['famil', 'imya', 'otchest', 'sex', 'status', 'ageGroup', 'education'])
            entry[name] = $(name).value;
        // The same entry sent again keeps its identifier, so a lost reply does not register the pupil twice.
        let kept = {};
        try {
            kept = JSON.parse(sessionStorage.getItem(REGISTRATION) || '{}');
        } catch (err) {
            kept = {};
        }
        const same = kept.entry && JSON.stringify(kept.entry) === JSON.stringify(entry);
        entry.id = same ? kept.id : newId();
        sessionStorage.setItem(REGISTRATION, JSON.stringify({entry: {...entry, id: undefined}, id: entry.id}));
        $('registerError').textContent = '';
        let r;
        try {
            r = await call('POST', '/api/register', entry);
        } catch (err) {
            setOnline(false);
            $('registerError').textContent = 'Нет связи с сервером. Попробуйте ещё раз.';
            return;
        }
        setOnline(true);
        if (r.status === 200) {
            saveQueue([]);
            test = null;
            if (r.data.code) {
                $('personalCode').textContent =
                    `Ваш код: ${r.data.code}. Запишите его: с ним можно продолжить на другом устройстве.`;
                $('personalCode').hidden = false;
            }
            await refresh(true);
            return;
        }
        if (r.status === 410) {
            endSession();
            return;
        }
        $('registerError').textContent = r.data.error || 'Не удалось зарегистрироваться.';
    }

    function onKey(e) {
        pointerChoice = false;
        if ($('item').hidden || e.repeat || e.ctrlKey || e.altKey || e.metaKey)
            return;
        if (!/^[1-7]$/.test(e.key))
            return;
        const k = Number(e.key);
        if (k > test.items[current - 1].variants.length)
            return;
        e.preventDefault();
        answer(k);
    }

    function onAnswerForm(e) {
        e.preventDefault();
        const chosen = document.querySelector('input[name="answer"]:checked');
        if (!chosen) {
            $('itemError').textContent = 'Выберите один из вариантов ответа.';
            return;
        }
        answer(Number(chosen.value));
    }

    // While answers wait, they are tried again every few seconds; otherwise the page tells the server it is here.
    let ticks = 0;
    function tick() {
        if (ended)
            return;
        ticks += 1;
        if (queue().length > 0)
            flush();
        else if (!sending && !$('wait').hidden)
            refresh(true); // every answer is in, but the next step could not be asked for yet
        else if (ticks % 4 === 0 && !sending && (!$('item').hidden || !$('intro').hidden))
            call('GET', '/api/state')
                .then((r) => {
                    if (r.status === 410)
                        endSession();
                    else
                        setOnline(r.status < 500);
                })
                .catch(() => setOnline(false));
    }

    document.addEventListener('DOMContentLoaded', () => {
        $('joinForm').addEventListener('submit', join);
        $('registerForm').addEventListener('submit', register);
        $('itemForm').addEventListener('submit', onAnswerForm);
        $('surveyForm').addEventListener('submit', sendSurvey);
        $('start').addEventListener('click', () => {
            begun = test ? test.number : null;
            showItem();
        });
        document.addEventListener('keydown', onKey);
        $('variants').addEventListener('mousedown', (e) => {
            pointerChoice = e.detail <= 1;
        });
        $('variants').addEventListener('touchstart', () => {
            pointerChoice = true;
        }, {passive: true});
        setInterval(tick, 2500);
        refresh(true).then((ok) => {
            if (!ok)
                show('join');
        });
    });
})();
