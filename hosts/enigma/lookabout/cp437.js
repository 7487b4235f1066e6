'use strict';
//  The door speaks code page 437 (ENiGMA½ decodes its output as cp437), so
//  the texts it reads from the status file and writes into page files are
//  in that code page too.

const High =
    'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»' +
    '░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀' +
    'αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0';

const ByChar = new Map(Array.from(High).map((c, i) => [c, 0x80 + i]));

//  A character code page 437 lacks becomes '?'.
function encode(text) {
    const bytes = [];
    for (const c of String(text)) {
        const code = c.codePointAt(0);
        if (code < 0x80) {
            bytes.push(code);
        } else {
            bytes.push(ByChar.has(c) ? ByChar.get(c) : 0x3f);
        }
    }
    return Buffer.from(bytes);
}

function decode(bytes) {
    let text = '';
    for (const b of bytes) {
        text += b < 0x80 ? String.fromCharCode(b) : High[b - 0x80];
    }
    return text;
}

module.exports = { encode, decode, High };
