// The pupil's page of a class session in Debian's chromium: two pupils answer a whole Keirsey and a whole Eysenck test
// by mouse and by keys, one reloads and loses the server in the middle, a forged request from another origin is
// refused, the session ends, and axe-core finds nothing at phone, tablet and desktop sizes. The runs stored must be
// those the program's own scoring gives for the same answers (evrimo-score, the desktop's routines). Last, a pupil on
// a phone takes all twelve tests by keys, each after its instruction.
//
// node pupil_page.js --serve EVRIMO_SERVE --builddb EVRIMO_BUILDDB --score EVRIMO_SCORE --content CONTENT_DIR
'use strict';

const assert = require('node:assert/strict');
const childProcess = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const axeSource = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

const args = {};
for (let i = 2; i + 1 < process.argv.length; i += 2)
    args[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
for (const name of ['serve', 'builddb', 'score', 'content'])
    assert.ok(args[name], `--${name} is missing`);

const sizes = {
    phone: {width: 360, height: 640, isMobile: true, hasTouch: true},
    tablet: {width: 768, height: 1024, isMobile: true, hasTouch: true},
    desktop: {width: 1280, height: 800},
};
const OFFLINE = 'Нет связи с сервером — ответы сохраняются на этом устройстве';
const keirsey = (i) => (i % 3 === 0 ? 2 : 1);
const eysenck = (i) => (i % 4 === 0 ? 1 : 2);
const eysenckOther = (i) => (i % 5 === 0 ? 2 : 1);
const keirseyOther = (i) => (i % 2 === 0 ? 2 : 1);

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'evrimo-browser-'));
const database = path.join(scratch, 'BDPsy.mdb');
const stateFile = path.join(scratch, 'session.json');

function run(command, commandArgs, input) {
    const r = childProcess.spawnSync(command, commandArgs, {input, encoding: 'utf8'});
    assert.equal(r.status, 0, `${command} ${commandArgs.join(' ')}: ${r.stderr}`);
    return r.stdout;
}

function step(text) {
    console.log(`pupil_page: ${text}`);
}

function sql(statement) {
    return run('sqlite3', ['-separator', '|', database, statement]).trim();
}

async function freePort() {
    return new Promise((resolve) => {
        const s = net.createServer();
        s.listen(0, '127.0.0.1', () => {
            const {port} = s.address();
            s.close(() => resolve(port));
        });
    });
}

// The servers this test started, stopped whatever becomes of the test.
const running = new Set();
process.on('exit', () => {
    for (const proc of running)
        proc.kill('SIGKILL');
});

// Starts evrimo-serve and reads its address and the pupils' codes from what it prints.
// Without subjects' codes (kods empty) the pupils register themselves with the session's code, or, with
// `questionnaire`, fill in the anonymous questionnaire.
// `tests`: the tests of the session in order (Keirsey and Eysenck unless said).
async function startServer(port, kods, questionnaire = false, tests = '1,4') {
    let join = ['--tests', tests, '--self-register'];
    if (questionnaire)
        join = ['--questionnaire'];
    else if (kods.length > 0)
        join = ['--tests', tests, '--codes', kods.join(','), '--state', `${stateFile}.${tests}`];
    const proc = childProcess.spawn(args.serve, ['--database', database, ...join, '--listen', '127.0.0.1', '--port',
                                                 String(port)],
                                    {stdio: ['pipe', 'pipe', 'inherit']});
    let out = '';
    const codes = {};
    const address = await new Promise((resolve, reject) => {
        const timer = setTimeout(() => reject(new Error(`evrimo-serve did not start: ${out}`)), 30000);
        proc.on('exit', (code) => reject(new Error(`evrimo-serve ended with ${code}: ${out}`)));
        proc.stdout.on('data', (chunk) => {
            out += chunk;
            for (const m of out.matchAll(/Код испытуемого (\d+) \([^)]*\): ([\d-]+)/g))
                codes[m[1]] = m[2];
            const session = out.match(/Код сеанса: ([\d-]+)/);
            if (session)
                codes.session = session[1];
            const a = out.match(/Адрес: (\S+)/);
            if (a && Object.keys(codes).length === Math.max(kods.length, 1)) {
                clearTimeout(timer);
                resolve(a[1]);
            }
        });
    });
    proc.removeAllListeners('exit');
    running.add(proc);
    proc.on('exit', () => running.delete(proc));
    return {proc, address, codes};
}

async function stopServer(server) {
    if (server.proc.exitCode !== null || server.proc.signalCode !== null)
        return;
    const ended = new Promise((resolve) => server.proc.on('exit', resolve));
    server.proc.kill('SIGTERM');
    await ended;
}

async function axe(page, what) {
    await page.evaluate(axeSource); // evaluated by the browser's own tooling, outside the page's CSP
    const result = await page.evaluate(() => axe.run(document, {resultTypes: ['violations']}));
    const found = result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
    assert.deepEqual(found, [], `axe-core at ${what}`);
}

async function visibleScreen(page) {
    return page.evaluate(() => [...document.querySelectorAll('main > section')].find((s) => !s.hidden)?.id);
}

async function waitForScreen(page, id, timeout = 20000) {
    await page.waitForFunction((want) => !document.getElementById(want).hidden, {timeout}, id);
}

async function counter(page) {
    return page.$eval('#counter', (e) => e.textContent);
}

async function waitForItem(page, n, m) {
    await waitForScreen(page, 'item');
    await page.waitForFunction((text) => document.getElementById('counter').textContent === text, {timeout: 20000},
                               `Вопрос ${n} из ${m}`);
}

async function queued(page) {
    return page.evaluate(() => JSON.parse(localStorage.getItem('evrimo-answers') || '[]').length);
}

async function join(page, address, code) {
    await page.goto(address);
    await waitForScreen(page, 'join');
    await page.type('#code', code);
    await page.click('#joinForm button[type="submit"]');
}

// Answers items from..to: by a click on the answer's caption, or by its number key.
async function answerItems(page, how, from, to, items, answerOf, onItem) {
    for (let i = from; i <= to; ++i) {
        if (onItem)
            await onItem(i);
        await waitForItem(page, i, items);
        const k = answerOf(i);
        if (how === 'mouse')
            await page.click(`#variants label:nth-child(${k}) span:last-child`);
        else
            await page.keyboard.press(String(k));
    }
}

// The values the program's own scoring gives for the answers, as evrimo-score prints them (name = value).
function expectedValues(test, items, answerOf) {
    const sheet = `id,тест=${test}\nученик,${Array.from({length: items}, (_, i) => answerOf(i + 1)).join(',')}\n`;
    const file = path.join(scratch, `sheet-${test}.csv`);
    fs.writeFileSync(file, sheet);
    const values = {};
    for (const line of run(args.score, [String(test), database, file]).split('\n')) {
        const m = line.match(/^(\w+) = +(-?[\d.]+)$/);
        if (m)
            values[m[1]] = Number(m[2]);
    }
    assert.ok(Object.keys(values).length > 0, `evrimo-score gave no values for test ${test}`);
    return values;
}

function expectStoredRun(kod, test, items, answerOf) {
    const answers = Array.from({length: items}, (_, i) => answerOf(i + 1)).join('');
    assert.equal(sql(`SELECT COUNT(*) FROM Runs WHERE KoD = ${kod} AND NumTst = ${test}`), '1');
    assert.equal(sql(`SELECT Answers FROM Runs WHERE KoD = ${kod} AND NumTst = ${test}`), answers);
    for (const [name, value] of Object.entries(expectedValues(test, items, answerOf))) {
        const stored = Number(sql(`SELECT ${name} FROM Runs WHERE KoD = ${kod} AND NumTst = ${test}`));
        const kept = Number(sql(`SELECT ${name} FROM PsyP WHERE KoD = ${kod} ORDER BY RowNo DESC LIMIT 1`));
        assert.ok(Math.abs(stored - value) < 1e-9, `${name} of subject ${kod}: stored ${stored}, scored ${value}`);
        assert.ok(Math.abs(kept - value) < 1e-6, `${name} in PsyP of subject ${kod}: ${kept}, scored ${value}`);
    }
}

// A page of another origin that posts an answer into the session, as a form (no script header can be added).
function forgerySite(target) {
    const page = `<!DOCTYPE html><html lang="en"><head><title>x</title></head><body>
<form id="f" method="POST" action="${target}api/answer" enctype="text/plain">
<input name='{"test":1,"item":1,"answer":2,"id":"deadbeefdeadbeef","x":"' value='"}'>
</form><script>document.getElementById('f').submit();</script></body></html>`;
    const server = http.createServer((req, res) => {
        res.setHeader('Content-Type', 'text/html; charset=utf-8');
        res.end(page);
    });
    return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

async function main() {
    run(args.builddb, [args.content, database]);
    for (const famil of ['Орлова', 'Зайцев'])
        sql(`INSERT INTO Person (Famil, Imya, Otchest, mf, NumStatus, NumVozGrup, NumTipObr, CurDate) VALUES ` +
            `('${famil}', 'Анна', 'Петровна', 'Ж', 9, 6, 6, '2026-01-01')`);
    const kods = sql('SELECT KoD FROM Person ORDER BY KoD DESC LIMIT 2').split('\n').reverse();
    const port = await freePort();
    let server = await startServer(port, kods);

    const pages = {};
    const browser = await puppeteer.launch({executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--headless=new']});
    try {
        const contextA = await browser.createBrowserContext();
        const contextB = await browser.createBrowserContext();
        const a = await contextA.newPage();
        const b = await contextB.newPage();
        pages.a = a;
        pages.b = b;
        await a.setViewport(sizes.phone);
        await b.setViewport(sizes.tablet);
        const cspFaults = [];
        for (const p of [a, b])
            p.on('console', (m) => {
                if (/Content Security Policy/.test(m.text()))
                    cspFaults.push(m.text());
            });

        step('the join screen');
        // A wrong code is told plainly; the join screen passes axe at every size.
        await a.goto(server.address);
        await waitForScreen(a, 'join');
        for (const [name, size] of Object.entries(sizes)) {
            await a.setViewport(size); // a change between touch and mouse reloads the page
            await waitForScreen(a, 'join');
            await axe(a, `the join screen, ${name}`);
        }
        await a.setViewport(sizes.phone);
        await waitForScreen(a, 'join');
        await a.type('#code', '1111-2222-3333-4444-5555');
        await a.click('#joinForm button[type="submit"]');
        await a.waitForFunction(() => document.getElementById('joinError').textContent !== '');
        assert.equal(await a.$eval('#joinError', (e) => e.textContent), 'Код не подходит. Проверьте его и введите ещё раз.');

        step('pupil A joins');
        // Pupil A on a phone: the instruction, then Keirsey by mouse.
        await a.$eval('#code', (e) => { e.value = ''; });
        await a.type('#code', server.codes[kods[0]]);
        await a.click('#joinForm button[type="submit"]');
        await waitForScreen(a, 'intro');
        assert.match(await a.$eval('#introPlace', (e) => e.textContent), /Тест 1 из 2/);
        // The test's instruction from the content, before its first item.
        assert.match(await a.$eval('#instruction', (e) => e.textContent), /^Демонстрационная инструкция теста Кейрси/);
        await axe(a, 'the instruction, phone');
        await a.click('#start');

        step('pupil B joins; a forged request');
        // Pupil B on a tablet joins at the same time; a form of another origin posts an answer in B's browser first.
        await join(b, server.address, server.codes[kods[1]]);
        await waitForScreen(b, 'intro');
        const evil = await forgerySite(server.address);
        const refused = b.waitForResponse((r) => r.url().endsWith('/api/answer'));
        await b.goto(`http://localhost:${evil.address().port}/`);
        assert.equal((await refused).status(), 403);
        evil.close();
        assert.equal(sql(`SELECT COUNT(*) FROM RunsInProgress WHERE KoD = ${kods[1]}`), '0');
        await b.goto(server.address);
        await waitForScreen(b, 'intro');
        await b.click('#start');

        // Once B's last answer of the first test is sent, the page's next ask for its state is lost: the page must
        // ask again by itself rather than wait on «Ответы отправляются…» for ever.
        let loseNextState = false;
        await b.setRequestInterception(true);
        b.on('request', (r) => {
            if (r.isInterceptResolutionHandled())
                return;
            if (r.method() === 'POST' && r.url().endsWith('/api/answer') && /"test":1,"item":70,/.test(r.postData()))
                loseNextState = true;
            if (loseNextState && r.url().endsWith('/api/state')) {
                loseNextState = false;
                r.abort();
                return;
            }
            r.continue();
        });
        const pupilB = (async () => {
            await answerItems(b, 'keys', 1, 70, 70, keirseyOther);
            await waitForScreen(b, 'intro', 60000);
            assert.equal(loseNextState, false, 'the lost ask happened');
            await b.click('#start');
            await answerItems(b, 'mouse', 1, 57, 57, eysenckOther);
            await waitForScreen(b, 'done', 60000);
        })();
        pupilB.catch(() => {}); // awaited below; a failure of A's first must not leave it unheard

        await answerItems(a, 'mouse', 1, 70, 70, keirsey, async (i) => {
            if (i === 10) {
                await waitForItem(a, 10, 70);
                for (const [name, size] of Object.entries(sizes)) {
                    await a.setViewport(size);
                    await waitForItem(a, 10, 70);
                    await axe(a, `an item, ${name}`);
                }
                await a.setViewport(sizes.phone);
                await waitForItem(a, 10, 70);
            }
            if (i === 21) {
                step('reload');
                // A reload continues at the first unanswered item.
                await a.waitForFunction(() => JSON.parse(localStorage.getItem('evrimo-answers') || '[]').length === 0);
                await a.reload();
                await waitForItem(a, 21, 70);
            }
            if (i === 41) {
                step('the server stops');
                // The server goes away: the page says so and keeps the answers on the device.
                await a.waitForFunction(() => JSON.parse(localStorage.getItem('evrimo-answers') || '[]').length === 0);
                await stopServer(server);
            }
            if (i === 46) {
                await a.waitForFunction(() => !document.getElementById('offline').hidden, {timeout: 20000});
                assert.equal(await a.$eval('#offline', (e) => e.textContent), OFFLINE);
                assert.equal(await queued(a), 5);
                step('the server starts again');
                server = await startServer(port, kods);
                await a.waitForFunction(() => document.getElementById('offline').hidden, {timeout: 30000});
                await a.waitForFunction(() => JSON.parse(localStorage.getItem('evrimo-answers') || '[]').length === 0,
                                        {timeout: 30000});
            }
        });

        step('pupil A: Eysenck by keys');
        // Eysenck by keys: a number key answers; the arrows only choose, and Enter hands the choice in.
        await waitForScreen(a, 'intro', 60000);
        assert.match(await a.$eval('#introPlace', (e) => e.textContent), /Тест 2 из 2/);
        await a.click('#start');
        await answerItems(a, 'keys', 1, 9, 57, eysenck);
        await waitForItem(a, 10, 57);
        await a.focus('#answer1');
        await a.keyboard.press('ArrowDown');
        assert.equal(await counter(a), 'Вопрос 10 из 57', 'an arrow key chose, it did not answer');
        await a.keyboard.press(eysenck(10) === 2 ? 'Enter' : 'ArrowUp');
        if (eysenck(10) !== 2)
            await a.keyboard.press('Enter');
        await answerItems(a, 'keys', 11, 57, 57, eysenck);
        await waitForScreen(a, 'done', 60000);
        assert.equal(await a.$eval('#done h1', (e) => e.textContent), 'Спасибо!');
        await axe(a, 'the end, phone');
        await pupilB;
        await axe(b, 'the end, tablet');

        step('the stored runs');
        expectStoredRun(kods[0], 1, 70, keirsey);
        expectStoredRun(kods[0], 4, 57, eysenck);
        expectStoredRun(kods[1], 1, 70, keirseyOther);
        expectStoredRun(kods[1], 4, 57, eysenckOther);
        assert.equal(sql('SELECT COUNT(*) FROM RunsInProgress'), '0');
        assert.deepEqual(cspFaults, []);

        step('the session ends');
        // The session ends: a code no longer works, and an open page says so.
        const contextC = await browser.createBrowserContext();
        const c = await contextC.newPage();
        await c.setViewport(sizes.desktop);
        await c.goto(server.address);
        await waitForScreen(c, 'join');
        server.proc.stdin.write('end\n');
        await c.waitForFunction(async () => (await fetch('/api/state')).status === 410, {polling: 200});
        await c.type('#code', server.codes[kods[0]]);
        await c.click('#joinForm button[type="submit"]');
        await waitForScreen(c, 'ended');
        await axe(c, 'the end of the session, desktop');
        await b.goto(server.address);
        await waitForScreen(b, 'ended');
        assert.equal(await visibleScreen(b), 'ended');

        // A session where pupils register themselves: the form passes axe, and the pupil learns his own code.
        step('a pupil registers himself');
        await stopServer(server);
        server = await startServer(port, []);
        const contextD = await browser.createBrowserContext();
        const d = await contextD.newPage();
        await d.setViewport(sizes.phone);
        await join(d, server.address, server.codes.session);
        await waitForScreen(d, 'register');
        await axe(d, 'the registration, phone');
        await d.click('#registerForm button[type="submit"]');
        await d.waitForFunction(() => document.getElementById('registerError').textContent !== '');
        assert.equal(await d.$eval('#registerError', (e) => e.textContent), 'Укажите фамилию, имя и отчество!');
        await d.type('#famil', 'Орлова'); // a stored subject's names: a new subject all the same
        await d.type('#imya', 'Анна');
        await d.type('#otchest', 'Петровна');
        await d.select('#sex', 'Ж');
        await d.click('#registerForm button[type="submit"]');
        await waitForScreen(d, 'intro');
        assert.match(await d.$eval('#personalCode', (e) => e.textContent), /^Ваш код: [\d-]{24}\. /);
        assert.equal(sql("SELECT COUNT(*) FROM Person WHERE Famil = 'Орлова'"), '2');

        // The anonymous questionnaire: every item on one page; a single-choice item must be answered.
        step('the questionnaire');
        await stopServer(server);
        server = await startServer(port, [], true);
        const counted = () => Number(sql('SELECT SUM(KolR) FROM Ank'));
        const before = counted();
        const contextE = await browser.createBrowserContext();
        const e = await contextE.newPage();
        await e.setViewport(sizes.phone);
        await join(e, server.address, server.codes.session);
        await waitForScreen(e, 'survey');
        await axe(e, 'the questionnaire, phone');
        await e.click('#surveyForm button[type="submit"]');
        assert.equal(await e.$eval('#surveyError', (x) => x.textContent), 'Укажите один из вариантов ответов!');
        const singles = await e.$$eval('#surveyItems fieldset', (sets) => sets.filter((f) => !f.dataset.multiple &&
                                                                                          f.dataset.offered !== '0')
                                                                                  .map((f) => f.id));
        for (const id of singles)
            await e.click(`#${id} label:first-of-type span`);
        await e.click('#surveyForm button[type="submit"]');
        await waitForScreen(e, 'done');
        assert.equal(counted(), before + singles.length);

        // A pupil on a phone takes every one of the twelve tests, one after another, by keys.
        step('every test on a phone');
        await stopServer(server);
        sql(`INSERT INTO Person (Famil, Imya, Otchest, mf, NumStatus, NumVozGrup, NumTipObr, CurDate) VALUES ` +
            `('Лебедев', 'Иван', 'Сергеевич', 'М', 9, 6, 6, '2026-01-01')`);
        const kod = sql("SELECT KoD FROM Person WHERE Famil = 'Лебедев'");
        const all = Array.from({length: 12}, (_, i) => i + 1);
        server = await startServer(port, [kod], false, all.join(','));
        const contextF = await browser.createBrowserContext();
        const f = await contextF.newPage();
        pages.f = f;
        await f.setViewport(sizes.phone);
        await join(f, server.address, server.codes[kod]);
        for (const test of all) {
            await waitForScreen(f, 'intro', 60000);
            assert.match(await f.$eval('#introPlace', (x) => x.textContent), new RegExp(`Тест ${test} из 12`));
            await f.click('#start');
            await waitForScreen(f, 'item');
            const items = Number((await counter(f)).match(/из (\d+)$/)[1]);
            await answerItems(f, 'keys', 1, items, items, () => 1);
        }
        await waitForScreen(f, 'done', 60000);
        for (const test of all) {
            const items = Number(sql(`SELECT KolVopr FROM PerPsyTst WHERE NumTst = ${test}`));
            assert.equal(sql(`SELECT Answers FROM Runs WHERE KoD = ${kod} AND NumTst = ${test}`), '1'.repeat(items),
                         `the stored run of test ${test}`);
        }
    } catch (e) {
        // Where each pupil's page stood when the test failed.
        for (const [name, page] of Object.entries(pages)) {
            const where = await page
                              .evaluate(() => ({
                                            screen: [...document.querySelectorAll('main > section')]
                                                        .find((x) => !x.hidden)?.id,
                                            counter: document.getElementById('counter').textContent,
                                            offline: !document.getElementById('offline').hidden,
                                            queued: JSON.parse(localStorage.getItem('evrimo-answers') || '[]'),
                                        }))
                              .catch((err) => String(err));
            console.error(`pupil ${name}:`, JSON.stringify(where));
        }
        throw e;
    } finally {
        await browser.close();
        await stopServer(server).catch(() => {});
        fs.rmSync(scratch, {recursive: true, force: true});
    }
}

// Failed until main() says otherwise: a wait that can never end lets node stop on its own, and that is no pass.
process.exitCode = 1;
main().then(
    () => {
        console.log('pupil_page: passed');
        process.exitCode = 0;
    },
    (e) => {
        console.error(e);
        process.exit(1);
    });
