'use strict';
//  Clients shaped as ENiGMA½'s core/client.js and core/user.js give them to
//  the bridge: node, user (authenticated, visibility and availability,
//  user name, properties), the current menu module and the interrupt queue.

function fakeClient({
    node,
    authenticated = true,
    visible = true,
    available = true,
    username = '',
    realName,
    location,
    lastLogin,
    desc = 'Main Menu',
    menu,
}) {
    const properties = {};
    if (realName !== undefined) properties.real_name = realName;
    if (location !== undefined) properties.location = location;
    if (lastLogin !== undefined) properties.last_login_timestamp = lastLogin;
    const user = {
        username,
        properties,
        isAuthenticated: () => authenticated,
        isVisible: () => visible,
        isAvailable: () => available,
        realName(withUsernameFallback = true) {
            return properties.real_name || (withUsernameFallback ? username : undefined);
        },
        getProperty: name => properties[name],
    };
    const received = [];
    const client = {
        node,
        user,
        received,
        interruptQueue: { queueItem: item => received.push(item) },
    };
    Object.defineProperty(client, 'currentMenuModule', {
        get: () => (menu !== undefined ? menu : { menuConfig: { desc } }),
    });
    return client;
}

module.exports = { fakeClient };
