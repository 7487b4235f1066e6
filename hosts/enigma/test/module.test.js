'use strict';
//  The module as ENiGMA½ loads it: copied into a mods folder, required with
//  every other file there and started by moduleInitialize, against
//  stand-ins for the core modules it uses (test/standin/core).

const test = require('node:test');
const assert = require('node:assert');
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const paths = require('path');

const ModuleDir = paths.join(__dirname, '..', 'lookabout');
const RunBoard = paths.join(__dirname, 'standin', 'run_board.js');

function modsFolder(t) {
    const root = fs.mkdtempSync(paths.join(os.tmpdir(), 'lkp-enigma-mods-'));
    t.after(() => fs.rmSync(root, { recursive: true, force: true }));
    const mods = paths.join(root, 'mods');
    fs.cpSync(ModuleDir, paths.join(mods, 'lookabout'), { recursive: true });
    return { root, mods, dir: paths.join(root, 'shared') };
}

function runBoard(board, clients) {
    const out = execFileSync(process.execPath, [RunBoard, board.mods, board.dir,
                                                 JSON.stringify(clients)]);
    return JSON.parse(out.toString());
}

test('loaded from the mods folder it writes the status file and takes pages', t => {
    const board = modsFolder(t);
    fs.mkdirSync(paths.join(board.dir, 'pages'), { recursive: true });
    fs.writeFileSync(paths.join(board.dir, 'pages', '1798200000-2-0.page'),
                     'LOOKABOUT-PAGE 1\nto\t1\nfrom\t2\nsender\tAlice\nmessage\thi\nend\n');
    const result = runBoard(board, [
        { node: 1, username: 'Sam', desc: 'Main Menu' },
        { node: 2, username: 'Alice', desc: 'Lookabout' },
    ]);
    assert.deepStrictEqual(result.errors, []);
    assert.deepStrictEqual(result.warnings, []);
    assert.deepStrictEqual(result.sent, {
        1: [{ text: 'Message from Alice on node 2:\r\nhi', pause: true }],
        2: [],
    });
    assert.strictEqual(
        fs.readFileSync(paths.join(board.dir, 'nodes.txt'), 'latin1'),
        'LOOKABOUT-ENIGMA 1\nboard\tStand-in BBS\nnodes\t4\n' +
            'node\t1\t1\t1\t1\t0\tSam\t\t\tMain Menu\nnode\t2\t1\t1\t1\t0\tAlice\t\t\tLookabout\nend\n'
    );
    assert.deepStrictEqual(fs.readdirSync(paths.join(board.dir, 'pages')), []);
});

test('without its block in config.hjson it says so and touches nothing', t => {
    const board = modsFolder(t);
    const Config = require('./standin/core/config.js');
    const ModuleUtil = require('./standin/core/module_util.js');
    Config.set({ general: { boardName: 'Stand-in BBS' } });
    ModuleUtil.initializeModules(board.mods, errors => {
        assert.deepStrictEqual(errors.map(e => e.message), [
            'no "lookabout: { dir: ... }" block in config.hjson: Lookabout is off',
        ]);
    });
    assert.deepStrictEqual(fs.readdirSync(board.root), ['mods']);
});
