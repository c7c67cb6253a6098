// The main window draws the pages' one icon set.
export { Icon } from '../assets/icons/Icon';
