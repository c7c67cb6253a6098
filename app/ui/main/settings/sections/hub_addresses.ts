// The model hub's addresses, values of the build's configuration (VITE_HF_HUB, VITE_HF_MIRROR,
// VITE_HF_TOKEN_PAGE when the pages are built), with the public ones as defaults.

const env = import.meta.env as Record<string, string | undefined>;

export const HUB_ADDRESS = env.VITE_HF_HUB || 'https://huggingface.co';
export const MIRROR_ADDRESS = env.VITE_HF_MIRROR || 'https://hf-mirror.com';
export const TOKEN_PAGE = env.VITE_HF_TOKEN_PAGE || 'https://huggingface.co/settings/tokens';

export const hostOf = (address: string): string => {
  try {
    return new URL(address).host;
  } catch {
    return address;
  }
};
