'use strict';
//  A stand-in ENiGMA½ board for the door's end-to-end tests: loads the
//  module from a mods folder as ENiGMA½ does, with the clients given as
//  JSON, runs one round, and prints what each client was sent.
//
//    node run_board.js <mods dir> <shared dir> '<clients as JSON>'

const paths = require('path');
const Config = require('./core/config.js');
const Connections = require('./core/client_connections.js');
const Logger = require('./core/logger.js');
const { fakeClient } = require('./fake_client.js');
const ModuleUtil = require('./core/module_util.js');

const [modsDir, dir, clientsJson] = process.argv.slice(2);
Config.set({ general: { boardName: 'Stand-in BBS', maxConnections: 4 }, lookabout: { dir } });
const clients = JSON.parse(clientsJson).map(fakeClient);
Connections.clientConnections.push(...clients);
ModuleUtil.initializeModules(paths.resolve(modsDir), errors => {
    require(paths.resolve(modsDir, 'lookabout', 'lookabout.js')).stop();
    const sent = {};
    clients.forEach(c => (sent[c.node] = c.received));
    process.stdout.write(
        JSON.stringify({ errors: errors.map(e => e.message), warnings: Logger.warnings, sent })
    );
});
