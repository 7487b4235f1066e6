'use strict';
//  Stand-in for ENiGMA½'s core/client_connections.js: the connection list
//  and its filter.
const clientConnections = [];
exports.clientConnections = clientConnections;
exports.AllConnections = { authUsersOnly: false, visibleOnly: false, availOnly: false };
exports.getActiveConnections = (
    options = { authUsersOnly: true, visibleOnly: true, availOnly: false }
) =>
    clientConnections.filter(
        c =>
            !(options.authUsersOnly && !c.user.isAuthenticated()) &&
            !(options.visibleOnly && !c.user.isVisible()) &&
            !(options.availOnly && !c.user.isAvailable())
    );
