'use strict';
//  The Lookabout door's bridge into ENiGMA½. ENiGMA½ keeps who is on which
//  node only in its own process and takes node messages only from code in
//  it; this module, loaded from ENiGMA½'s mods folder at start, keeps a
//  status file of every node current and delivers the pages the door
//  leaves (bridge.js). Its one setting, in config.hjson:
//
//      lookabout: {
//          dir: /srv/bbs/lookabout-enigma    //  the door's LKHOST.CFG line 2
//          nodes: 4                          //  optional: rows the door shows
//      }

const paths = require('path');
const { createBridge } = require('./bridge.js');

const TickMs = 1000;

exports.moduleInfo = {
    name: 'Lookabout bridge',
    desc: 'Who is on-line and node pages for the Lookabout door',
    author: 'Lookabout',
};

//  ENiGMA½'s core folder: the one its module loader (core/module_util.js),
//  which requires every mod, was loaded from.
function enigmaCoreDir() {
    const suffix = `${paths.sep}core${paths.sep}module_util.js`;
    const loader = Object.keys(require.cache).find(p => p.endsWith(suffix));
    if (loader) {
        return paths.dirname(loader);
    }
    return paths.join(paths.dirname(require.main.filename), 'core');
}

function nodeCountSetting(config) {
    const nodes = Number(config.lookabout && config.lookabout.nodes);
    if (Number.isInteger(nodes) && nodes > 0) {
        return nodes;
    }
    const max = Number(config.general && config.general.maxConnections);
    return Number.isInteger(max) && max > 0 ? max : 0;
}

let running = null;

exports.moduleInitialize = (initInfo, cb) => {
    try {
        const core = enigmaCoreDir();
        const Connections = require(paths.join(core, 'client_connections.js'));
        const UserInterruptQueue = require(paths.join(core, 'user_interrupt_queue.js'));
        const Config = require(paths.join(core, 'config.js'));
        const UserProps = require(paths.join(core, 'user_property.js'));
        const logger = require(paths.join(core, 'logger.js'));

        const block = Config.get().lookabout;
        if (!block || typeof block.dir !== 'string' || block.dir === '') {
            return cb(
                new Error('no "lookabout: { dir: ... }" block in config.hjson: Lookabout is off')
            );
        }
        if (running) {
            return cb(null);
        }
        const bridge = createBridge({
            dir: paths.resolve(block.dir),
            connections: () => Connections.getActiveConnections(Connections.AllConnections),
            queue: (item, client) => UserInterruptQueue.queue(item, { clients: client }),
            settings: () => {
                const config = Config.get();
                return {
                    boardName: config.general && config.general.boardName,
                    nodeCount: nodeCountSetting(config),
                };
            },
            props: UserProps,
            now: () => Date.now(),
            warn: text => logger.log && logger.log.warn(text),
        });
        bridge.start();
        bridge.tick();
        running = setInterval(() => bridge.tick(), TickMs);
        running.unref();
        return cb(null);
    } catch (e) {
        return cb(e);
    }
};

//  For the tests: stops the timer.
exports.stop = () => {
    if (running) {
        clearInterval(running);
        running = null;
    }
};
