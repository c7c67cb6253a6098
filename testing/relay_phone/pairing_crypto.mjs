// The phone's side of the pairing's cryptography, on Node's own crypto: P-256 keys in their DER
// SubjectPublicKeyInfo form (a fixed 26-byte header and the uncompressed point, 91 bytes), the
// key schedule (pair key, comparison code, pairing id, control key) and the sealed envelope
// (AES-256-GCM, Base64 of nonce || ciphertext || tag).
import { createCipheriv, createDecipheriv, createECDH, createHash, createHmac, hkdfSync, randomBytes } from 'node:crypto';

// The five fixed texts both sides mix in.
export const LABELS = Object.freeze({
  pairKey: 'vandu-pair-v1',
  code: 'vandu-code-v1',
  pairingId: 'vandu-pairid-v1',
  controlSalt: 'vandu-ctl-salt',
  controlInfo: 'vandu-ctl-v1',
});

export const PUBLIC_KEY_HEADER = Buffer.from('3059301306072a8648ce3d020106082a8648ce3d030107034200', 'hex');

const CANONICAL = /^(?:[A-Za-z0-9+/]{4})*(?:[A-Za-z0-9+/]{2}==|[A-Za-z0-9+/]{3}=)?$/;

export function toBase64(bytes) {
  return Buffer.from(bytes).toString('base64');
}

// The bytes of canonical standard Base64, or null (wrong alphabet, padding, stray bits, spaces).
export function fromCanonicalBase64(text) {
  if (typeof text !== 'string' || !CANONICAL.test(text)) return null;
  const bytes = Buffer.from(text, 'base64');
  return bytes.toString('base64') === text ? bytes : null;
}

// A P-256 key: from a 32-byte private scalar when given, else a new one.
export function makeKey(scalar) {
  const ecdh = createECDH('prime256v1');
  if (scalar) ecdh.setPrivateKey(Buffer.from(scalar));
  else ecdh.generateKeys();
  return { ecdh, publicKey: Buffer.concat([PUBLIC_KEY_HEADER, ecdh.getPublicKey(null, 'uncompressed')]) };
}

// The shared secret with the other side's 91-byte public key; throws on a key of another form.
export function sharedSecret(key, otherPublicKey) {
  const other = Buffer.from(otherPublicKey);
  if (other.length !== 91 || !other.subarray(0, 26).equals(PUBLIC_KEY_HEADER)) {
    throw new Error('unexpected computer key format');
  }
  return key.ecdh.computeSecret(other.subarray(26));
}

export function pairKey(secret, computerKey, phoneKey, computerNonce, phoneNonce) {
  const salt = Buffer.concat([computerNonce, phoneNonce]);
  const info = Buffer.concat([Buffer.from(LABELS.pairKey), computerKey, phoneKey]);
  return Buffer.from(hkdfSync('sha256', secret, salt, info, 32));
}

export function comparisonCode(computerKey, phoneKey, computerNonce, phoneNonce) {
  const digest = createHash('sha256')
    .update(LABELS.code).update(computerKey).update(phoneKey).update(computerNonce).update(phoneNonce)
    .digest();
  return String(digest.readUInt32BE(0) % 1000000).padStart(6, '0');
}

export function pairingId(key) {
  return createHash('sha256').update(LABELS.pairingId).update(key).digest().subarray(0, 16).toString('hex');
}

export function controlKey(key) {
  return Buffer.from(hkdfSync('sha256', key, Buffer.from(LABELS.controlSalt), Buffer.from(LABELS.controlInfo), 32));
}

// Kept for the known answers: HMAC-SHA256 and HKDF written out, as the computer builds HKDF.
export function hmacSha256(key, ...parts) {
  const mac = createHmac('sha256', key);
  for (const part of parts) mac.update(part);
  return mac.digest();
}

export function seal(key, associatedData, plaintext, nonce = randomBytes(12)) {
  const cipher = createCipheriv('aes-256-gcm', key, nonce, { authTagLength: 16 });
  cipher.setAAD(Buffer.from(associatedData));
  const body = Buffer.concat([cipher.update(Buffer.from(plaintext)), cipher.final()]);
  return toBase64(Buffer.concat([nonce, body, cipher.getAuthTag()]));
}

// The plaintext as a Buffer, or null when the text does not open.
export function open(key, associatedData, sealed) {
  const bytes = fromCanonicalBase64(sealed);
  if (bytes === null || bytes.length < 28 || key.length !== 32) return null;
  try {
    const decipher = createDecipheriv('aes-256-gcm', key, bytes.subarray(0, 12), { authTagLength: 16 });
    decipher.setAAD(Buffer.from(associatedData));
    decipher.setAuthTag(bytes.subarray(bytes.length - 16));
    return Buffer.concat([decipher.update(bytes.subarray(12, bytes.length - 16)), decipher.final()]);
  } catch {
    return null;
  }
}

// Compact JSON with the members of every object in ascending byte order of their names.
export function sortedJson(value) {
  if (Array.isArray(value)) return `[${value.map(sortedJson).join(',')}]`;
  if (value !== null && typeof value === 'object') {
    const keys = Object.keys(value).sort((a, b) => Buffer.compare(Buffer.from(a), Buffer.from(b)));
    return `{${keys.map((k) => `${JSON.stringify(k)}:${sortedJson(value[k])}`).join(',')}}`;
  }
  return JSON.stringify(value);
}
