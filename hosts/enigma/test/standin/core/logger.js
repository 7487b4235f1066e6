'use strict';
//  Stand-in for ENiGMA½'s core/logger.js: Log.log, its warnings kept.
const warnings = [];
module.exports = class Log {};
module.exports.log = { warn: text => warnings.push(text) };
module.exports.warnings = warnings;
