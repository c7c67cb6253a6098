// The phone's side against the known answers the computer's side is tested against too.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { hkdfSync } from 'node:crypto';
import * as wire from './pairing_crypto.mjs';

const vectors = JSON.parse(readFileSync(new URL('./vectors.json', import.meta.url), 'utf8'));
const hex = (text) => Buffer.from(text, 'hex');
const b64 = (text) => wire.fromCanonicalBase64(text);

test('the labels are the five fixed texts of their lengths', () => {
  assert.deepEqual(vectors.labels, wire.LABELS);
  assert.deepEqual(Object.values(wire.LABELS).map((l) => l.length), [13, 13, 15, 14, 12]);
});

test('HKDF gives the first block of the RFC test case, also written out over HMAC', () => {
  for (const c of vectors.hkdf) {
    assert.equal(Buffer.from(hkdfSync('sha256', hex(c.ikm), hex(c.salt), hex(c.info), 32)).toString('hex'), c.okm, c.name);
    const prk = wire.hmacSha256(hex(c.salt), hex(c.ikm));
    assert.equal(wire.hmacSha256(prk, hex(c.info), Buffer.from([1])).toString('hex'), c.okm, c.name);
  }
});

test('fixed keys and nonces give the known pair key, code, pairing id and control key', () => {
  for (const c of vectors.pairings) {
    const computer = wire.makeKey(hex(c.computerScalar));
    const phone = wire.makeKey(hex(c.phoneScalar));
    assert.equal(wire.toBase64(computer.publicKey), c.computerPublicKey, c.name);
    assert.equal(wire.toBase64(phone.publicKey), c.phonePublicKey, c.name);
    const secret = wire.sharedSecret(phone, computer.publicKey);
    assert.equal(secret.toString('hex'), c.sharedSecret, c.name);
    const pairKey = wire.pairKey(secret, computer.publicKey, phone.publicKey, b64(c.computerNonce), b64(c.phoneNonce));
    assert.equal(pairKey.toString('hex'), c.pairKey, c.name);
    assert.equal(wire.comparisonCode(computer.publicKey, phone.publicKey, b64(c.computerNonce), b64(c.phoneNonce)), c.code, c.name);
    assert.equal(wire.pairingId(pairKey), c.pairingId, c.name);
    assert.equal(wire.controlKey(pairKey).toString('hex'), c.controlKey, c.name);
  }
  assert.ok(vectors.pairings.some((c) => c.code.startsWith('0')), 'a code below 100000 keeps its leading zero');
});

test('known nonces seal to the known texts, which open only with their associated data', () => {
  for (const c of vectors.sealed) {
    const key = hex(c.controlKey);
    assert.equal(wire.seal(key, c.associatedData, c.plaintext, hex(c.nonce)), c.sealed, c.name);
    assert.equal(wire.open(key, c.associatedData, c.sealed).toString('utf8'), c.plaintext, c.name);
    const [a, b, kind] = c.associatedData.split('|');
    assert.equal(wire.open(key, `${b}|${a}|${kind}`, c.sealed), null, c.name);
    assert.equal(wire.sortedJson(JSON.parse(c.plaintext)), c.plaintext, c.name);
  }
});

test('only canonical Base64 decodes', () => {
  const cases = [['', ''], ['QQ==', 'A'], ['QUJD', 'ABC'], ['QR==', null], ['QQ', null], ['QQ===', null], ['QUJD\n', null], ['-_-_', null], ['QQ==QQ==', null]];
  for (const [text, bytes] of cases) {
    const decoded = wire.fromCanonicalBase64(text);
    assert.equal(decoded === null ? null : decoded.toString('latin1'), bytes, JSON.stringify(text));
  }
});

test('a computer key of 90 bytes is refused before the agreement', () => {
  const phone = wire.makeKey();
  const computer = wire.makeKey();
  assert.throws(() => wire.sharedSecret(phone, computer.publicKey.subarray(0, 90)), /unexpected computer key format/);
});
