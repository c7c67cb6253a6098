import { describe, expect, test } from 'vitest';
import probed from '../../../records/fixtures/PendingCapture.probed.json';
import type { PendingCapture } from '../../shell/records/generated';
import { setFolder } from '../../shell/add/save_target';
import { captureDecision, emptyForm, takeIn, type DecisionExtras } from './capture_form';

const capture = probed as PendingCapture;
const extras: DecisionExtras = { mode: { type: 'now' }, username: '', password: '', rememberDir: false, conflict: 'overwrite', exists: false };

describe('taking in a capture', () => {
  test('the first capture fills every value', () => {
    const form = takeIn(emptyForm, { ...capture, description: 'from the page' });
    expect(form).toMatchObject({ fileName: 'f.zip', description: 'from the page', target: { folder: '/home/u/Downloads', category: 'compressed' } });
  });

  test('a newer proposal leaves what the user set and fills the rest', () => {
    let form = takeIn(emptyForm, capture);
    form = { ...form, fileName: 'mine.zip', nameSet: true, description: 'my note', target: setFolder(form.target, '/mnt') };
    form = { ...form, categorySet: true, target: { ...form.target, category: 'other' } };
    const next = takeIn(form, { ...capture, fileName: 'renamed.zip', saveDir: '/srv', category: 'documents', description: 'theirs' });
    expect(next).toEqual(form);
    const untouched = takeIn(takeIn(emptyForm, capture), { ...capture, fileName: 'renamed.zip', category: 'documents' });
    expect(untouched).toMatchObject({ fileName: 'renamed.zip', target: { category: 'documents' } });
  });
});

describe('the decision', () => {
  test('an empty name sends the capture\'s, and neither credentials nor conflict are sent when not needed', () => {
    const form = { ...takeIn(emptyForm, capture), fileName: '   ', nameSet: true };
    expect(captureDecision(capture, form, extras)).toEqual({
      id: 'c1', mode: { type: 'now' }, fileName: 'f.zip', saveDir: '/home/u/Downloads', category: 'compressed',
      description: '', rememberDir: false,
    });
  });

  test('typed credentials and the conflict choice while the file exists', () => {
    const decision = captureDecision(capture, takeIn(emptyForm, capture),
      { ...extras, exists: true, username: 'me', password: 'pw', mode: { type: 'queue', queueId: 'main' } });
    expect(decision).toMatchObject({ username: 'me', password: 'pw', conflict: 'overwrite', mode: { type: 'queue', queueId: 'main' } });
  });

  test('no conflict choice once the chosen folder holds no such file, though the capture\'s own folder does', () => {
    const decision = captureDecision({ ...capture, exists: true }, takeIn(emptyForm, capture), extras);
    expect(decision).not.toHaveProperty('conflict');
  });
});
