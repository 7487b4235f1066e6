'use strict';
//  Stand-in for ENiGMA½'s core/config.js: get() is the merged config.
let current = { general: { boardName: 'Stand-in BBS', maxConnections: 0 } };
exports.get = () => current;
exports.set = config => {
    current = config;
};
