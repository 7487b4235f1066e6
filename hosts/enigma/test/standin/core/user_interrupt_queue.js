'use strict';
//  Stand-in for ENiGMA½'s core/user_interrupt_queue.js: queue() hands the
//  item to each client's own queue.
module.exports = class UserInterruptQueue {
    static queue(item, opts) {
        const clients = Array.isArray(opts.clients) ? opts.clients : [opts.clients];
        clients.forEach(c => c.interruptQueue.queueItem(item));
    }
};
