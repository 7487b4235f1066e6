'use strict';
//  The bridge on stand-in clients and a fake clock: the status file's rows,
//  when it is written, and the pages it delivers or keeps.

const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const paths = require('path');

const { createBridge, HeartbeatMs } = require('../lookabout/bridge.js');
const cp437 = require('../lookabout/cp437.js');
const UserProps = require('./standin/core/user_property.js');
const { fakeClient } = require('./standin/fake_client.js');

const Now = Date.parse('2026-12-25T12:00:00Z');

function board(t, clients, settings = {}) {
    const dir = fs.mkdtempSync(paths.join(os.tmpdir(), 'lkp-enigma-'));
    t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
    const state = { now: Now, clients, warnings: [] };
    const bridge = createBridge({
        dir,
        connections: () => state.clients,
        queue: (item, client) => client.interruptQueue.queueItem(item),
        settings: () => Object.assign({ boardName: 'Test ENiGMA BBS', nodeCount: 4 }, settings),
        props: UserProps,
        now: () => state.now,
        warn: text => state.warnings.push(text),
    });
    bridge.start();
    return { dir, bridge, state };
}

function status(b) {
    return cp437.decode(fs.readFileSync(b.bridge.statusPath));
}

const Alice = {
    node: 2,
    username: 'Alice',
    realName: 'Alice Caller',
    location: 'Springfield',
    lastLogin: '2026-12-25T11:47:50.000Z',
    desc: 'Doors Menu',
};

test('every connection is a row with ENiGMA½\'s own fields, texts made plain', t => {
    const b = board(t, [
        fakeClient(Alice),
        fakeClient({ node: 1, username: 'Sam|08Sysop', realName: 'Sam\tSysop', location: 'Zürich',
                     lastLogin: '2026-12-25T13:00:00Z', desc: '|15Main |07Menu' }),
        fakeClient({ node: 3, authenticated: false, username: 'typed at login', desc: 'Login' }),
        fakeClient({ node: 4, username: 'Hidden', visible: false, available: false, desc: 'Chat' }),
        fakeClient({ node: 6, username: 'Bob', menu: null }),
        fakeClient({ node: 7, username: 'Carol', desc: 'Läuft ★ \x1b[2J' }),
    ]);
    b.bridge.tick();
    assert.strictEqual(
        status(b),
        [
            'LOOKABOUT-ENIGMA 1',
            'board\tTest ENiGMA BBS',
            'nodes\t7',
            'node\t1\t1\t1\t1\t0\tSamSysop\tSam Sysop\tZürich\tMain Menu',
            'node\t2\t1\t1\t1\t12\tAlice\tAlice Caller\tSpringfield\tDoors Menu',
            'node\t3\t0\t1\t1\t0\t\t\t\tLogin',
            'node\t4\t1\t0\t0\t0\tHidden\t\t\tChat',
            'node\t6\t1\t1\t1\t0\tBob\t\t\tUnknown',
            'node\t7\t1\t1\t1\t0\tCarol\t\t\tLäuft ?  [2J',
            'end',
            '',
        ].join('\n')
    );
    assert.deepStrictEqual(fs.readdirSync(b.dir).sort(), ['nodes.txt', 'pages']);
});

test('the node count: the setting, else 8, never below the highest node in use', t => {
    for (const [setting, nodes, want] of [
        [4, [1, 2], 4],
        [0, [1], 8],
        [4, [1, 11], 11],
    ]) {
        const b = board(t, nodes.map(node => fakeClient({ node, username: `u${node}` })),
                        { nodeCount: setting });
        b.bridge.tick();
        assert.match(status(b), new RegExp(`\nnodes\t${want}\n`), `setting ${setting}`);
    }
});

test('rewritten by rename only when something changed, its stamp kept fresh', t => {
    const b = board(t, [fakeClient(Alice)]);
    b.bridge.tick();
    const first = fs.statSync(b.bridge.statusPath);
    assert.strictEqual(first.mtimeMs, Now);

    b.state.now += HeartbeatMs - 1000;
    b.bridge.tick();
    const same = fs.statSync(b.bridge.statusPath);
    assert.strictEqual(same.ino, first.ino);
    assert.strictEqual(same.mtimeMs, Now);

    b.state.now += 1000;  //  nothing changed for 30 seconds: only the stamp
    b.bridge.tick();
    const touched = fs.statSync(b.bridge.statusPath);
    assert.strictEqual(touched.ino, first.ino);
    assert.strictEqual(touched.mtimeMs, b.state.now);

    b.state.clients.push(fakeClient({ node: 3, username: 'Bob' }));
    b.bridge.tick();
    const changed = fs.statSync(b.bridge.statusPath);
    assert.notStrictEqual(changed.ino, first.ino);
    assert.match(status(b), /\nnode\t3\t1\t1\t1\t0\tBob\t/);
    assert.deepStrictEqual(fs.readdirSync(b.dir).sort(), ['nodes.txt', 'pages']);

    b.state.clients.length = 0;  //  everyone gone: no node lines
    b.bridge.tick();
    assert.strictEqual(status(b),
                       'LOOKABOUT-ENIGMA 1\nboard\tTest ENiGMA BBS\nnodes\t4\nend\n');
});

function page(fields) {
    const f = Object.assign({ to: '2', from: '1', sender: 'Sam', message: 'hello' }, fields);
    return cp437.encode(
        `LOOKABOUT-PAGE 1\nto\t${f.to}\nfrom\t${f.from}\nsender\t${f.sender}\n` +
            `message\t${f.message}\nend\n`
    );
}

function leave(b, name, bytes) {
    fs.writeFileSync(paths.join(b.bridge.pagesDir, name), bytes);
}

test('a page is delivered through the node message queue as node_msg.js words it', t => {
    const alice = fakeClient(Alice);
    const sam = fakeClient({ node: 1, username: 'Sam Sysop' });
    const b = board(t, [sam, alice]);
    leave(b, '1798200000-1-0.page', page({ sender: 'Sam from the drop file', message: 'hi |04red |UN é' }));
    leave(b, '1798200001-3-0.page', page({ from: '3', sender: 'Bob', message: 'second' }));
    leave(b, '.lkp-AbCdEf', page({}));  //  one the door is still writing
    b.bridge.tick();
    assert.deepStrictEqual(alice.received, [
        { text: 'Message from Sam Sysop on node 1:\r\nhi |07||04red |07||UN é', pause: true },
        { text: 'Message from Bob on node 3:\r\nsecond', pause: true },
    ]);
    assert.deepStrictEqual(sam.received, []);
    assert.deepStrictEqual(fs.readdirSync(b.bridge.pagesDir), ['.lkp-AbCdEf']);
    b.bridge.tick();
    assert.strictEqual(alice.received.length, 2);  //  never twice
});

test('a page no node can take is kept aside, never lost nor shown', t => {
    const cases = [
        ['free node', page({ to: '5' })],
        ['invisible', page({ to: '4' })],
        ['not available', page({ to: '6' })],
        ['not logged in', page({ to: '3' })],
        ['own node', page({ to: '1', from: '1' })],
        ['not a page', Buffer.from('LOOKABOUT-PAGE 2\nto\t2\nfrom\t1\nsender\tS\nmessage\tm\nend\n')],
        ['node not a number', page({ to: '02' })],
        ['a line more', Buffer.concat([page({}), Buffer.from('x\n')])],
        ['too long', page({ message: 'x'.repeat(5000) })],
    ];
    const clients = [
        fakeClient({ node: 1, username: 'Sam' }),
        fakeClient({ node: 2, username: 'Alice' }),
        fakeClient({ node: 3, authenticated: false }),
        fakeClient({ node: 4, username: 'Hidden', visible: false }),
        fakeClient({ node: 6, username: 'Busy', available: false }),
    ];
    const b = board(t, clients);
    cases.forEach(([, bytes], k) => leave(b, `1798200000-1-${k}.page`, bytes));
    b.bridge.tick();
    clients.forEach(c => assert.deepStrictEqual(c.received, [], `node ${c.node}`));
    assert.deepStrictEqual(fs.readdirSync(b.bridge.pagesDir), ['undelivered']);
    cases.forEach(([why, bytes], k) => {
        const kept = fs.readFileSync(paths.join(b.bridge.undeliveredDir, `1798200000-1-${k}.page`));
        assert.deepStrictEqual(kept, bytes, why);
    });
    assert.strictEqual(b.state.warnings.length, cases.length);

    //  A later page under a name already kept does not replace it.
    leave(b, '1798200000-1-0.page', page({ to: '5', message: 'again' }));
    b.bridge.tick();
    assert.deepStrictEqual(fs.readFileSync(paths.join(b.bridge.undeliveredDir, '1798200000-1-0.page')),
                           cases[0][1]);
    assert.match(fs.readFileSync(paths.join(b.bridge.undeliveredDir, '1798200000-1-0.page.1'),
                                 'latin1'), /again/);
});

test('a page the queue does not take is kept', t => {
    const alice = fakeClient(Alice);
    const b = board(t, [alice]);
    const bytes = page({ to: '2', from: '1' });
    leave(b, '1798200000-1-0.page', bytes);
    alice.interruptQueue.queueItem = () => {
        throw new Error('client gone');
    };
    b.bridge.tick();
    assert.deepStrictEqual(fs.readdirSync(b.bridge.pagesDir), ['undelivered']);
    assert.deepStrictEqual(
        fs.readFileSync(paths.join(b.bridge.undeliveredDir, '1798200000-1-0.page')), bytes);
    assert.match(b.state.warnings[0], /the queue failed: client gone/);
});

test('the sender\'s name from the file when nobody is logged on at its node', t => {
    const alice = fakeClient(Alice);
    const b = board(t, [alice, fakeClient({ node: 1, authenticated: false })]);
    leave(b, '1798200000-1-0.page', page({ sender: 'Sam|Sysop' }));
    b.bridge.tick();
    assert.deepStrictEqual(alice.received,
                           [{ text: 'Message from Sam|07||Sysop on node 1:\r\nhello', pause: true }]);
});

test('code page 437 both ways', () => {
    const known = { 0x80: 'Ç', 0x82: 'é', 0x9e: '₧', 0xab: '½', 0xb3: '│', 0xc4: '─', 0xdb: '█',
                    0xe1: 'ß', 0xe6: 'µ', 0xf9: '∙', 0xfa: '·', 0xfe: '■', 0xff: '\u00a0' };
    for (const [byte, c] of Object.entries(known)) {
        assert.strictEqual(cp437.decode(Buffer.from([Number(byte)])), c);
        assert.deepStrictEqual([...cp437.encode(c)], [Number(byte)]);
    }
    const all = Buffer.from(Array.from({ length: 224 }, (_, i) => 0x20 + i));
    assert.deepStrictEqual(cp437.encode(cp437.decode(all)), all);
    assert.deepStrictEqual([...cp437.encode('a€😀')], [0x61, 0x3f, 0x3f]);
});
