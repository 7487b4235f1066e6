'use strict';
//  Stand-in for ENiGMA½'s core/user_property.js: the names used here.
module.exports = {
    RealName: 'real_name',
    Location: 'location',
    LastLoginTs: 'last_login_timestamp',
};
