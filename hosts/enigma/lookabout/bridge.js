'use strict';
//  What the Lookabout door and ENiGMA½ share, kept in one directory:
//
//    nodes.txt        who is on which node, rewritten (to a temporary name,
//                     then renamed) whenever it changes, its time stamp
//                     refreshed every 30 seconds when nothing changed, so
//                     the door can tell a file nobody keeps current
//    pages/*.page     pages the door leaves, each written whole under a
//                     name of its own; delivered through ENiGMA½'s node
//                     message queue and removed
//    pages/undelivered/
//                     pages that could not be delivered (their node became
//                     free, or the file is not a page), kept for the sysop
//
//  Both files are lines of tab-separated fields in code page 437, ended by
//  LF; no text field holds a tab or any other control character. The
//  layout (also read by the door, bbsdata/enigma/bridge_status.h):
//
//    LOOKABOUT-ENIGMA 1
//    board <TAB> the board's name
//    nodes <TAB> node count
//    node <TAB> n <TAB> authenticated <TAB> available <TAB> visible <TAB>
//         minutes on <TAB> user name <TAB> real name <TAB> location <TAB>
//         activity                             (one line a connection)
//    end
//
//    LOOKABOUT-PAGE 1
//    to <TAB> node
//    from <TAB> node
//    sender <TAB> the sender's name
//    message <TAB> the text as typed
//    end

const fs = require('fs');
const paths = require('path');
const cp437 = require('./cp437.js');

const StatusFileName = 'nodes.txt';
const PagesDirName = 'pages';
const UndeliveredDirName = 'undelivered';
const StatusHeader = 'LOOKABOUT-ENIGMA 1';
const PageHeader = 'LOOKABOUT-PAGE 1';
const HeartbeatMs = 30 * 1000;
const TextMax = 80;
const MessageMax = 250;
const PageBytesMax = 4096;
const DefaultNodeCount = 8;
const KeptNamesMax = 1000;

//  Every control character made a space, so a text stays one field.
function oneLine(value, max) {
    const text = typeof value === 'string' ? value : '';
    return Array.from(text.replace(/[\x00-\x1f\x7f]/g, ' '))
        .slice(0, max)
        .join('');
}

//  ENiGMA½'s own colour-code strip (color_codes.js stripMciColorCodes), for
//  the texts of its users and menus.
function plainText(value) {
    return oneLine(typeof value === 'string' ? value.replace(/\|[A-Z\d]{2}/g, '') : '', TextMax);
}

function flag(value) {
    return value ? '1' : '0';
}

//  The current menu's description, as ENiGMA½'s who's-online reads it
//  (client_connections.js getActiveConnectionList).
function activityOf(client) {
    try {
        const desc = client.currentMenuModule.menuConfig.desc;
        return typeof desc === 'string' ? desc : 'Unknown';
    } catch (e) {
        return 'Unknown';
    }
}

function minutesOn(user, props, nowMs) {
    const since = Date.parse(user.getProperty(props.LastLoginTs));
    if (Number.isNaN(since) || nowMs < since) {
        return 0;
    }
    return Math.floor((nowMs - since) / 60000);
}

//  One connection's fields. Nothing about the user before they logged in.
function nodeRow(client, props, nowMs) {
    const user = client.user;
    const authenticated = user.isAuthenticated();
    return {
        node: client.node,
        authenticated,
        available: user.isAvailable(),
        visible: user.isVisible(),
        minutes: authenticated ? minutesOn(user, props, nowMs) : 0,
        userName: authenticated ? user.username : '',
        realName: authenticated ? user.realName(false) : '',
        location: authenticated ? user.getProperty(props.Location) : '',
        activity: activityOf(client),
    };
}

function statusText({ boardName, nodeCount, rows }) {
    const lines = [StatusHeader, `board\t${plainText(boardName)}`, `nodes\t${nodeCount}`];
    for (const r of rows) {
        lines.push(
            [
                'node',
                r.node,
                flag(r.authenticated),
                flag(r.available),
                flag(r.visible),
                r.minutes,
                plainText(r.userName),
                plainText(r.realName),
                plainText(r.location),
                plainText(r.activity),
            ].join('\t')
        );
    }
    lines.push('end');
    return lines.join('\n') + '\n';
}

//  A page file's fields; null when it is not one.
function parsePage(bytes) {
    const lines = cp437.decode(bytes).split('\n');
    if (lines.length !== 7 || lines[0] !== PageHeader || lines[5] !== 'end' || lines[6] !== '') {
        return null;
    }
    const field = (line, name) => {
        const tab = line.indexOf('\t');
        return tab >= 0 && line.slice(0, tab) === name ? line.slice(tab + 1) : null;
    };
    const number = text => (text !== null && /^[1-9][0-9]{0,5}$/.test(text) ? Number(text) : null);
    const page = {
        to: number(field(lines[1], 'to')),
        from: number(field(lines[2], 'from')),
        sender: field(lines[3], 'sender'),
        message: field(lines[4], 'message'),
    };
    if (page.to === null || page.from === null || page.sender === null || page.message === null) {
        return null;
    }
    return page;
}

//  Pipe codes in a text are shown as written: "||" is ENiGMA½'s literal
//  "|". Its pipe-code reader (color_codes.js renegadeToAnsi) drops the text
//  between the code before a "||" and the "||", so each comes right after a
//  colour code of its own, the plain white the text is shown in.
function literalPipes(text) {
    return text.replace(/\|/g, '|07||');
}

//  ENiGMA½'s own node message (node_msg.js, its default messageFormat).
function interruptItem(page, senderName) {
    const text =
        `Message from ${literalPipes(oneLine(senderName, TextMax))} on node ${page.from}:\r\n` +
        literalPipes(oneLine(page.message, MessageMax));
    return { text, pause: true };
}

//  Who may be sent a node message: as node_msg.js lists them
//  (client_connections.js UserMessageableConnections).
function messageable(client) {
    return client.user.isAuthenticated() && client.user.isVisible() && client.user.isAvailable();
}

//  options:
//    dir          the shared directory
//    connections  () => ENiGMA½'s connections
//    queue        (item, client) => puts the item on the client's interrupt queue
//    settings     () => { boardName, nodeCount }   (nodeCount 0: not set)
//    props        ENiGMA½'s user property names (user_property.js)
//    now          () => milliseconds since 1970
//    warn         (text) => logs a warning
function createBridge(options) {
    const dir = options.dir;
    const statusPath = paths.join(dir, StatusFileName);
    const pagesDir = paths.join(dir, PagesDirName);
    const undeliveredDir = paths.join(pagesDir, UndeliveredDirName);
    const warned = new Set();
    let written = null;
    let touchedMs = 0;

    const warnOnce = text => {
        if (!warned.has(text)) {
            warned.add(text);
            options.warn(text);
        }
    };

    function writeStatus(nowMs) {
        const clients = options
            .connections()
            .filter(c => Number.isInteger(c.node) && c.node > 0)
            .sort((a, b) => a.node - b.node);
        const rows = clients.map(c => nodeRow(c, options.props, nowMs));
        const settings = options.settings();
        const highest = rows.length ? rows[rows.length - 1].node : 0;
        const nodeCount = Math.max(settings.nodeCount || DefaultNodeCount, highest);
        const text = statusText({ boardName: settings.boardName, nodeCount, rows });
        if (text === written && fs.existsSync(statusPath)) {
            if (nowMs - touchedMs >= HeartbeatMs) {
                const when = new Date(nowMs);
                fs.utimesSync(statusPath, when, when);
                touchedMs = nowMs;
            }
            return;
        }
        const temporary = paths.join(dir, `.${StatusFileName}.${process.pid}`);
        fs.writeFileSync(temporary, cp437.encode(text));
        const when = new Date(nowMs);
        fs.utimesSync(temporary, when, when);
        fs.renameSync(temporary, statusPath);
        written = text;
        touchedMs = nowMs;
    }

    //  Kept under the first free name: a page kept there before under the
    //  same name stays. `put` makes the file, failing with EEXIST when the
    //  name is taken.
    function keep(name, why, put) {
        fs.mkdirSync(undeliveredDir, { recursive: true });
        for (let k = 0; k < KeptNamesMax; ++k) {
            const kept = paths.join(undeliveredDir, k ? `${name}.${k}` : name);
            try {
                put(kept);
            } catch (e) {
                if (e.code === 'EEXIST') {
                    continue;
                }
                throw e;
            }
            options.warn(`Lookabout: page ${name} not delivered (${why}); kept as ${kept}`);
            return;
        }
        throw new Error(`no free name for it in ${undeliveredDir}`);
    }

    //  Linked, never renamed, into place, then removed here.
    function setAside(name, why) {
        const from = paths.join(pagesDir, name);
        keep(name, why, kept => fs.linkSync(from, kept));
        fs.unlinkSync(from);
    }

    function deliverPage(name, clients) {
        const path = paths.join(pagesDir, name);
        const stat = fs.statSync(path);
        if (!stat.isFile()) {
            return;
        }
        const bytes = stat.size <= PageBytesMax ? fs.readFileSync(path) : null;
        const page = bytes ? parsePage(bytes) : null;
        if (!page) {
            return setAside(name, 'not a page file');
        }
        if (page.to === page.from) {
            return setAside(name, 'sent to its own node');
        }
        const target = clients.find(c => c.node === page.to);
        if (!target || !messageable(target)) {
            return setAside(name, `node ${page.to} takes no messages now`);
        }
        const sender = clients.find(c => c.node === page.from);
        const senderName =
            sender && sender.user.isAuthenticated() ? sender.user.username : page.sender;
        //  Removed before it is queued: a page that cannot be removed is
        //  never shown twice; one the queue did not take is kept.
        fs.unlinkSync(path);
        try {
            options.queue(interruptItem(page, senderName), target);
        } catch (e) {
            keep(name, `the queue failed: ${e.message}`, kept =>
                fs.writeFileSync(kept, bytes, { flag: 'wx' })
            );
        }
    }

    function deliverPages() {
        let names;
        try {
            names = fs.readdirSync(pagesDir);
        } catch (e) {
            if (e.code !== 'ENOENT') {
                throw e;
            }
            return;
        }
        names = names.filter(n => n.endsWith('.page') && !n.startsWith('.')).sort();
        const clients = options.connections();
        for (const name of names) {
            try {
                deliverPage(name, clients);
            } catch (e) {
                warnOnce(`Lookabout: page ${name}: ${e.message}`);
            }
        }
    }

    return {
        statusPath,
        pagesDir,
        undeliveredDir,
        start() {
            fs.mkdirSync(pagesDir, { recursive: true });
        },
        tick() {
            const nowMs = options.now();
            try {
                writeStatus(nowMs);
            } catch (e) {
                warnOnce(`Lookabout: cannot write ${statusPath}: ${e.message}`);
            }
            try {
                deliverPages();
            } catch (e) {
                warnOnce(`Lookabout: cannot read ${pagesDir}: ${e.message}`);
            }
        },
    };
}

module.exports = { createBridge, HeartbeatMs };
