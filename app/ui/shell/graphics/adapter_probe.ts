// The graphics adapter as the page's WebGL sees it: the unmasked renderer name and whether it
// draws in software. Without a context, a renderer name or on any failure both stay null. WebKit
// hides the adapter behind a fixed name ("Apple GPU") that it gives on every machine; that name
// says nothing and counts as none; the program's host then names the display's GL renderer
// (`__VANDU__.renderer`). A view that does not composite (the program's web view with compositing
// off, `__VANDU__.backdrop` false) paints every frame in software, whatever the adapter: it counts
// as software rendering.

import { isSoftwareRenderer, type Gpu } from './level';

type DebugInfo = { UNMASKED_RENDERER_WEBGL: number };

const MASKED = new Set(['Apple GPU']);

export function rendererGpu(renderer: string | null): Gpu {
  if (!renderer || MASKED.has(renderer.trim())) return { renderer: null, accelerated: null };
  return { renderer, accelerated: !isSoftwareRenderer(renderer) };
}

// The host's view composites unless its bridge says it draws no backdrop filters.
export const viewComposites = (): boolean => typeof window === 'undefined' || window.__VANDU__?.backdrop !== false;

export function viewGpu(probed: Gpu, composites: boolean): Gpu {
  return composites ? probed : { renderer: probed.renderer, accelerated: false };
}

// What the host tells before any probe: its GL renderer and whether its view composites.
export const hostGpu = (): Gpu =>
  viewGpu(rendererGpu(typeof window === 'undefined' ? null : window.__VANDU__?.renderer ?? null), viewComposites());

// The host's renderer where it names one (no WebGL context is made in the view then: WebKit would
// name none, and the context's driver would stay loaded in the web process), else the page's own
// WebGL renderer, else the host's answer.
export function probeAdapter(): Gpu {
  if (typeof window !== 'undefined' && typeof window.__VANDU__?.renderer === 'string') return hostGpu();
  const probed = probeRenderer();
  return probed.renderer === null ? hostGpu() : viewGpu(probed, viewComposites());
}

function probeRenderer(): Gpu {
  try {
    const canvas = document.createElement('canvas');
    const gl = (canvas.getContext('webgl2') ?? canvas.getContext('webgl')) as WebGLRenderingContext | null;
    if (!gl) return rendererGpu(null);
    const info = gl.getExtension('WEBGL_debug_renderer_info') as DebugInfo | null;
    const renderer = info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : null;
    gl.getExtension('WEBGL_lose_context')?.loseContext();
    return rendererGpu(typeof renderer === 'string' ? renderer : null);
  } catch {
    return rendererGpu(null);
  }
}
