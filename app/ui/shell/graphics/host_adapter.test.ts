// The adapter inside the program: WebKit names no renderer, so the host's GL renderer
// (`__VANDU__.renderer`) counts, and a view that does not composite is software rendering.
import { afterEach, describe, expect, test, vi } from 'vitest';
import type { SystemProfile } from '../records/generated';
import type { BridgeObject } from '../bridge/transport';
import { hostGpu, probeAdapter } from './adapter_probe';
import { levelInForce } from './level';
import { DEFAULT_PREFS } from './prefs';

const workstation: SystemProfile = {
  cpuThreads: 32, memoryTotalMb: 64000, memoryFreeMb: 32000, cpuLoad: 0.1,
  onAc: true, hasBattery: false, batteryPercent: null, charging: null, batterySaver: false,
};

function inProgram(bridge: Partial<BridgeObject>): void {
  window.__VANDU__ = { label: 'main', listen: () => () => {}, __emit: () => {}, ...bridge } as BridgeObject;
}

afterEach(() => {
  delete window.__VANDU__;
  vi.restoreAllMocks();
});

const automatic = (gpu: ReturnType<typeof hostGpu>) =>
  levelInForce({ prefs: DEFAULT_PREFS, profile: workstation, gpu, heavyLoad: false }).level;

describe('the adapter the host names', () => {
  test('an llvmpipe renderer is software rendering: the automatic level is performance, without a WebGL context', () => {
    inProgram({ backdrop: true, renderer: 'llvmpipe (LLVM 15.0.6, 256 bits)' });
    const canvas = vi.spyOn(document, 'createElement');
    const gpu = probeAdapter();
    expect(gpu).toEqual({ renderer: 'llvmpipe (LLVM 15.0.6, 256 bits)', accelerated: false });
    expect(canvas).not.toHaveBeenCalledWith('canvas');
    expect(automatic(gpu)).toBe('performance');
  });

  test('a hardware renderer in a composited view keeps the level of the computer', () => {
    inProgram({ backdrop: true, renderer: 'Mesa Intel(R) UHD Graphics 620 (KBL GT2)' });
    const gpu = hostGpu();
    expect(gpu.accelerated).toBe(true);
    expect(automatic(gpu)).toBe('high');
  });

  test('a view that does not composite is software rendering whatever the renderer, or with none', () => {
    inProgram({ backdrop: false, renderer: 'Mesa Intel(R) UHD Graphics 620 (KBL GT2)' });
    expect(hostGpu()).toEqual({ renderer: 'Mesa Intel(R) UHD Graphics 620 (KBL GT2)', accelerated: false });
    expect(automatic(hostGpu())).toBe('performance');
    inProgram({ backdrop: false, renderer: null });
    expect(hostGpu()).toEqual({ renderer: null, accelerated: false });
    expect(automatic(hostGpu())).toBe('performance');
  });

  test('a host that names no renderer in a composited view leaves the adapter unknown', () => {
    inProgram({ backdrop: true, renderer: null });
    expect(hostGpu()).toEqual({ renderer: null, accelerated: null });
  });
});
