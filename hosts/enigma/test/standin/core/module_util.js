'use strict';
//  Stand-in for ENiGMA½'s core/module_util.js initializeModules: requires
//  every mods/*.js and mods/*/*.js and calls its moduleInitialize.
const fs = require('fs');
const paths = require('path');

exports.initializeModules = (modsDir, cb) => {
    const files = [];
    for (const entry of fs.readdirSync(modsDir, { withFileTypes: true })) {
        const path = paths.join(modsDir, entry.name);
        if (entry.isFile() && entry.name.endsWith('.js')) {
            files.push(path);
        } else if (entry.isDirectory()) {
            for (const name of fs.readdirSync(path)) {
                if (name.endsWith('.js')) files.push(paths.join(path, name));
            }
        }
    }
    const errors = [];
    for (const file of files) {
        const mod = require(file);
        if (typeof mod.moduleInitialize === 'function') {
            mod.moduleInitialize({ events: null }, err => err && errors.push(err));
        }
    }
    cb(errors);
};
